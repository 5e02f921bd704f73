#include "cli/headless_grab.h"

#include "app/capture_view.h"
#include "app/report_capture.h"

namespace vestrel {

namespace {

// What is missing when Find Report leaves Grab disabled, for when the status line says nothing.
std::string NotFoundNotice(const TReportSearch& search) {
  if (search.TopLevelWnd == 0)
    return "No report window: no window title begins with \"" + search.ReportTitle + "\".";
  if (search.ReportStaticWnd == 0)
    return "The report window shows no text beginning with \"" + search.ReportStart +
           "\": scroll the report to its top.";
  return "The report window has no scroll bar to turn its pages.";
}

}  // namespace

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
  if (!view.Status.empty()) outcome.Notices.push_back(view.Status);
  if (!view.GrabBtnEnabled) {
    if (view.Status.empty()) outcome.Notices.push_back(NotFoundNotice(capture.Search()));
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
