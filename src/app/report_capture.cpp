#include "app/report_capture.h"

#include <utility>

#include "platform/clock.h"

namespace vestrel {

void TReportCapture::LocateReport() {
  copy_enabled_ = false;
  view_.SetStatusText("");
  if (!vestrel::LocateReport(windows_, search_, view_)) view_.SetStatusText(kLocateBudgetNotice);
}

void TReportCapture::HarvestReport() {
  if (run_) return;
  const bool stream = starter_ != nullptr;
  run_ = std::make_shared<THarvestRun>(windows_, search_.ReportStaticWnd, search_.ScrollerWnd,
                                       limits_, search_.ReportStart, stream);
  started_ticks_ = GetTickCount();
  progress_shown_ = false;
  error_ = nullptr;
  view_.SetStatusText("");
  if (!stream) {
    // Here, to its end: the memo takes the whole text at once.
    try {
      while (run_->Step()) {
      }
    } catch (...) {
      run_.reset();
      throw;
    }
    FinishHarvest();
    return;
  }
  // The worker first: the window takes a while to change its controls below (tens of ms under
  // Wine), and the report window can answer the first pages meanwhile. The end comes back to
  // this thread as a message, after this command.
  starter_(run_);
  view_.SetHarvesting(true);
  view_.SetCopyBtnEnabled(false);
  view_.SetMemo1Text("");
}

void TReportCapture::CancelHarvest() {
  if (run_) run_->Cancel();
}

void TReportCapture::ClickCancel() {
  if (run_ && GetTickCount() - started_ticks_ >= cancel_guard_ms_) run_->Cancel();
}

void TReportCapture::ShowHarvestProgress() {
  if (!run_) return;
  const THarvestProgress progress = run_->TakeProgress();
  if (!progress.NewText.empty()) view_.AppendMemo1Text(progress.NewText);
  const uint32_t now = GetTickCount();
  if (progress.Ended || now - started_ticks_ < kHarvestProgressDelayMs ||
      (progress_shown_ && now - progress_shown_ticks_ < kHarvestProgressIntervalMs))
    return;
  progress_shown_ = true;
  progress_shown_ticks_ = now;
  view_.SetStatusText("Reading the report: " + std::to_string(progress.Pages) +
                      (progress.Pages == 1 ? " page, " : " pages, ") +
                      std::to_string(progress.Characters) + " characters...");
}

void TReportCapture::FinishHarvest() {
  if (!run_) return;
  const std::shared_ptr<THarvestRun> run = std::move(run_);
  const bool streamed = starter_ != nullptr;
  if (streamed) {
    view_.SetHarvesting(false);
    if (error_) {
      // As before the run: the text, the memo (which showed the text while Copy was enabled)
      // and Copy.
      view_.SetMemo1Text(copy_enabled_ ? grabbed_text_ : std::string());
      view_.SetCopyBtnEnabled(copy_enabled_);
      view_.SetStatusText("");
      std::rethrow_exception(std::exchange(error_, nullptr));
    }
    const std::string rest = run->TakeProgress().NewText;
    if (!rest.empty()) view_.AppendMemo1Text(rest);
  }
  THarvest harvest = run->TakeResult();
  grabbed_text_ = std::move(harvest.Text);
  if (!streamed) view_.SetMemo1Text(grabbed_text_);
  copy_enabled_ = true;
  view_.SetCopyBtnEnabled(true);
  view_.SetStatusText(HarvestEndMessage(harvest, limits_));
}

}  // namespace vestrel
