#include "app/report_capture.h"

#include <algorithm>
#include <utility>

#include "app/uwndutl.h"
#include "platform/clock.h"

namespace vestrel {

namespace {

// Home as a keyboard gives it: repeat count 1 and the key's scan code.
constexpr intptr_t kHomeKeyData = 0x00470001;

std::string Counted(int64_t count, const char* one, const char* many) {
  return GroupedNumber(count) + " " + (count == 1 ? one : many);
}

// Every line of a grabbed text ends in CR LF.
int64_t LineCount(const std::string& text) {
  int64_t lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

// The message of an exception a starter raised.
std::string ErrorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

std::string GroupedNumber(int64_t value) {
  std::string digits = std::to_string(value);
  const size_t first_digit = value < 0 ? 1 : 0;
  for (size_t at = digits.size(); at > first_digit + 3; at -= 3)
    digits.insert(at - 3, ",");
  return digits;
}

void TReportCapture::LocateReport() {
  clicked_ = false;
  text_shown_ = false;
  undo_text_.reset();
  view_.SetStatusText("");
  const bool in_time = vestrel::LocateReport(windows_, search_, view_);
  found_ = search_.TopLevelWnd != 0 && search_.ReportStaticWnd != 0 && search_.ScrollerWnd != 0;
  std::string outcome;
  if (!in_time && !found_) {
    outcome = kLocateBudgetNotice;
  } else if (search_.TopLevelWnd == 0) {
    outcome = "No window title begins with \"" + search_.ReportTitle + "\" (case counts).";
  } else if (search_.ReportStaticWnd == 0) {
    outcome = "Found \"" + search_.ReportTitle + "\", but none of its texts begins with \"" +
              search_.ReportStart + "\": scroll the report to its top, check the case.";
  } else if (search_.ScrollerWnd == 0) {
    outcome = "Found the report window and its report text, but no scroll bar.";
  } else {
    outcome = "Found the report window, its report text and its scroll bar.";
  }
  view_.SetStatusText(outcome);
  // Read it elevated or not at all: this notice outweighs any other.
  if (search_.Refused && search_.ReportStaticWnd == 0)
    view_.SetStatus(kRefusedNotice, TStatusAction::RestartAsAdministrator);
}

void TReportCapture::ClickGrab() {
  // Each click within the double-click time of the click before is taken as part of a double
  // (or triple) click whose first click has done what it does.
  const uint32_t now = GetTickCount();
  const bool repeated = clicked_ && now - click_ticks_ < double_click_ms_;
  clicked_ = true;
  click_ticks_ = now;
  if (repeated) return;
  if (run_)
    run_->Cancel();
  else
    HarvestReport();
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
  try {
    starter_(run_);
  } catch (...) {
    // No worker (no thread to be had): nothing runs, and nothing will end.
    run_.reset();
    ShowAsBeforeRun();
    view_.SetStatusText("Grab could not start: " + ErrorText(std::current_exception()));
    return;
  }
  view_.SetHarvesting(true);
  view_.SetCopyBtnEnabled(false);
  view_.SetMemo1Text("");
}

void TReportCapture::CopyGrabbedText() {
  clicked_ = false;
  if (!vestrel::CopyGrabbedText(windows_, grabbed_text_)) {
    view_.SetStatusText("Nothing to copy: the clipboard keeps what it held.");
    return;
  }
  view_.SetStatusText("Copied " + Counted(LineCount(grabbed_text_), "line", "lines") +
                      " to the clipboard.");
}

void TReportCapture::Undo() {
  if (!CanUndo()) return;
  clicked_ = false;
  grabbed_text_ = std::move(*undo_text_);
  grabbed_time_ = undo_time_;
  undo_text_.reset();
  text_shown_ = true;
  view_.SetMemo1Text(grabbed_text_);
  view_.SetCopyBtnEnabled(!grabbed_text_.empty());
  view_.SetStatusText("The text before the last Grab is back: " +
                      Counted(LineCount(grabbed_text_), "line", "lines") + ".");
}

void TReportCapture::ScrollToTopAndGrab() {
  if (run_ || !found_) return;
  clicked_ = false;
  const std::string& start = search_.ReportStart;
  // Home is the key that a scroll bar itself turns into "to the top".
  const TSendResult home = windows_.SendMessageTimeoutW(search_.ScrollerWnd, kWmKeyDown, kVkHome,
                                                        kHomeKeyData, kWndAnswerTimeoutMs);
  const bool answered = home.has_value();
  // The start text's UTF-8 bytes are at least as many as its UTF-16 units: enough to compare.
  const TWndTextRead first = ReadWndText(windows_, search_.ReportStaticWnd, start.size());
  if (home.Refused() || first.Refused) {
    view_.SetStatus(kRefusedNotice, TStatusAction::RestartAsAdministrator);
    return;
  }
  if (!answered || !first.Answered || !BeginsWith(first.Text, start)) {
    view_.SetStatusText("Scrolled to the top, the report still does not begin with \"" + start +
                        "\": nothing was read.");
    return;
  }
  HarvestReport();
}

void TReportCapture::CancelHarvest() {
  clicked_ = false;
  if (run_) run_->Cancel();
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

void TReportCapture::ShowAsBeforeRun() {
  view_.SetHarvesting(false);
  // The memo showed the text while Copy was enabled.
  view_.SetMemo1Text(text_shown_ ? grabbed_text_ : std::string());
  view_.SetCopyBtnEnabled(text_shown_ && !grabbed_text_.empty());
}

void TReportCapture::FinishHarvest() {
  if (!run_) return;
  const std::shared_ptr<THarvestRun> run = std::move(run_);
  const bool streamed = starter_ != nullptr;
  if (streamed) {
    if (error_) {
      ShowAsBeforeRun();
      view_.SetStatusText("");
      std::rethrow_exception(std::exchange(error_, nullptr));
    }
    view_.SetHarvesting(false);
    const std::string rest = run->TakeProgress().NewText;
    if (!rest.empty()) view_.AppendMemo1Text(rest);
  }
  THarvest harvest = run->TakeResult();
  const std::string notice = HarvestEndMessage(harvest, limits_);
  std::string earlier = std::exchange(grabbed_text_, std::move(harvest.Text));
  // A text that is not the whole report keeps the one it replaced within reach.
  undo_text_.reset();
  if (!notice.empty() && !earlier.empty() && earlier != grabbed_text_)
    undo_text_ = std::move(earlier);
  undo_time_ = std::exchange(grabbed_time_, LocalTimeNow());
  if (!streamed) view_.SetMemo1Text(grabbed_text_);
  text_shown_ = true;
  view_.SetCopyBtnEnabled(!grabbed_text_.empty());
  if (notice.empty()) {
    view_.SetStatusText("Read " + Counted(harvest.Pages, "page", "pages") + ", " +
                        Counted(harvest.Characters, "character", "characters") + ".");
  } else if (HarvestEndAction(harvest) != TStatusAction::None) {
    // Refused: only a restart as administrator reads on.
    view_.SetStatus(notice, HarvestEndAction(harvest));
  } else if (undo_text_) {
    view_.SetStatus(notice, TStatusAction::Undo);
  } else if (harvest.BeganMidReport) {
    view_.SetStatus(notice, TStatusAction::ScrollToTopAndGrab);
  } else {
    view_.SetStatusText(notice);
  }
}

}  // namespace vestrel
