#include "cli/headless_grab.h"

#include "app/capture_view.h"
#include "app/report_capture.h"

namespace vestrel {

TGrabOutcome GrabReport(TWindowSystem& windows, const std::string& title, const std::string& start,
                        const THarvestLimits& limits,
                        const std::function<bool()>& cancel_requested) {
  TGrabOutcome outcome;
  // Find Report as the window runs it, over its controls' state as values.
  TCaptureViewState view;
  view.RepEdit = title;
  view.RepStartEdit = start;
  TReportCapture capture(windows, view);
  capture.LocateReport();
  // A search that found all gives way to the grab's outcome in the status line: only a miss is
  // said here.
  if (!view.GrabBtnEnabled) {
    outcome.Notices.push_back(view.Status);
    outcome.Code = TExitCode::NoReportWindow;
    return outcome;
  }

  // Grab's run, stepped here so that a cancel can stop it between two messages.
  const TReportSearch& search = capture.Search();
  THarvestRun run(windows, search.ReportStaticWnd, search.ScrollerWnd, limits, search.ReportStart);
  for (;;) {
    if (cancel_requested && cancel_requested()) run.Cancel();
    if (!run.Step()) break;
  }
  THarvest harvest = run.TakeResult();
  const std::string notice = HarvestEndMessage(harvest, limits);
  outcome.Text = std::move(harvest.Text);
  if (!notice.empty()) {
    outcome.Notices.push_back(notice);
    outcome.Code = TExitCode::Partial;
  }
  return outcome;
}

}  // namespace vestrel
