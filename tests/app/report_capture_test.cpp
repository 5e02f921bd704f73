// The capture's commands as the user meets them: what Find Report, Grab and Copy leave in the
// status line, the clipboard kept after an empty Grab, a Cancel that comes after the settling
// read, a worker that cannot start, Undo and scroll to the top and grab, on the simulated
// window system and clock.
#include "app/report_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/simulated_report.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

using Lines = std::vector<std::string>;

const Lines kThreePages = {"Exception Information", "page 2", "page 3"};
constexpr char kWholeText[] = "Exception Information\r\npage 2\r\npage 3\r\n";

struct CaptureFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture{windows, view};
  std::shared_ptr<TSimulatedReport> report;
  std::shared_ptr<THarvestRun> held;  // the run a starter was handed, stepped by the test

  void SetUp() override { simulated_clock::Set(1000); }
  void Find(const Lines& pages) {
    report = AddReportDialog(windows, pages);
    capture.LocateReport();
    ASSERT_TRUE(view.GrabBtnEnabled);
    windows.ClearLogs();
  }
  void HoldRuns() {
    capture.SetHarvestStarter([this](std::shared_ptr<THarvestRun> run) { held = std::move(run); });
  }
  std::string Clipboard() { return TClipboard(windows.Clipboard()).AsText(); }
};

using ReportCapture = CaptureFixture;

TEST_F(ReportCapture, FindReportSaysWhatItFoundOrWhereItStopped) {
  struct Case {
    const char* what;
    std::string title, start;
    bool scroll_bar;
    std::string status;
  } cases[] = {
      {"nothing", "Error report contents", "Exception Information", true,
       "No window title begins with \"Error report contents\" (case counts)."},
      {"only the window", "Error Report", "exception information", true,
       "Found \"Error Report\", but none of its texts begins with \"exception information\": "
       "scroll the report to its top, check the case."},
      {"no scroll bar", "Error Report Contents", "Exception", false,
       "Found the report window and its report text, but no scroll bar."},
      {"all three", "Error Report Contents", "Exception", true,
       "Found the report window, its report text and its scroll bar."},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem system;
    TCaptureViewState shown;
    TReportCapture search(system, shown);
    auto dialog = AddReportDialog(system, kThreePages);
    if (!c.scroll_bar) system.RemoveWindow(dialog->ScrollBar);
    shown.RepEdit = c.title;
    shown.RepStartEdit = c.start;
    search.LocateReport();
    EXPECT_EQ(shown.Status, c.status) << c.what;
    EXPECT_EQ(shown.StatusAction, TStatusAction::None) << c.what;
  }
}

TEST_F(ReportCapture, GrabAndCopySayWhatTheyDid) {
  Find({"Exception Information\r\nline 2", "line 3", "line 4"});
  capture.HarvestReport();
  // 21 + 2 + 6 units on the first page, 6 on each of the others.
  EXPECT_EQ(view.Status, "Read 3 pages, 41 characters.");
  capture.CopyGrabbedText();
  EXPECT_EQ(view.Status, "Copied 4 lines to the clipboard.");
  EXPECT_EQ(GroupedNumber(127625), "127,625");
  EXPECT_EQ(GroupedNumber(1000), "1,000");
  EXPECT_EQ(GroupedNumber(999), "999");
  EXPECT_EQ(GroupedNumber(0), "0");
}

// Grab and Copy a whole report, close the report window, Grab again: what the user copied
// stays on the clipboard, whatever is clicked.
TEST_F(ReportCapture, AnEmptyGrabNeverWipesTheClipboard) {
  for (bool window_gone : {true, false}) {
    TSimulatedWindowSystem system;
    TCaptureViewState shown;
    TReportCapture grab(system, shown);
    auto dialog = AddReportDialog(system, kThreePages);
    grab.LocateReport();
    grab.HarvestReport();
    grab.CopyGrabbedText();
    ASSERT_EQ(TClipboard(system.Clipboard()).AsText(), kWholeText);

    if (window_gone)
      system.RemoveWindow(dialog->TopLevel);
    else
      system.SetText(dialog->ReportControl, "");
    grab.HarvestReport();
    EXPECT_EQ(grab.GrabbedText(), "");
    EXPECT_EQ(shown.Memo1, "");
    EXPECT_FALSE(shown.CopyBtnEnabled) << window_gone;
    EXPECT_EQ(shown.Status, window_gone ? "The report window is gone: nothing was read."
                                        : "The report text is empty: nothing was read.");
    EXPECT_EQ(shown.StatusAction, TStatusAction::Undo) << "the earlier text is within reach";

    // Copy, clicked anyway (by a message, say), leaves the clipboard alone and says so.
    grab.CopyGrabbedText();
    EXPECT_EQ(TClipboard(system.Clipboard()).AsText(), kWholeText) << window_gone;
    EXPECT_EQ(shown.Status, "Nothing to copy: the clipboard keeps what it held.");
  }
}

// The run is stepped to the point where its last read has been taken and only the Page Down
// after it is left; the user's Cancel lands there.
TEST_F(ReportCapture, ACancelAfterTheSettlingReadKeepsTheWholeTextAndACutStaysACut) {
  struct Case {
    const char* what;
    THarvestLimits limits;
    int reads;  // WM_GETTEXT answered before the Cancel
    std::string text;
    std::string status;
  } cases[] = {
      {"settled", {}, 4, kWholeText, "Read 3 pages, 33 characters."},
      {"size cut pending",
       {100, 30},
       2,
       "Exception Information\r\n",
       "Cut after 1 page: Grab reads at most 100 pages, 30 bytes."},
      {"page limit reached",
       {2, kMaxHarvestBytes},
       2,
       "Exception Information\r\npage 2\r\n",
       "Cut after 2 pages: Grab reads at most 2 pages, 256 MiB."},
      {"mid-run",
       {},
       2,
       "Exception Information\r\npage 2\r\n",
       "Grab cancelled after 2 pages: the text ends there."},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem system;
    TCaptureViewState shown;
    TReportCapture grab(system, shown);
    std::shared_ptr<THarvestRun> run;
    grab.SetHarvestStarter([&run](std::shared_ptr<THarvestRun> started) { run = started; });
    grab.SetHarvestLimits(c.limits);
    auto dialog = AddReportDialog(system, kThreePages);
    grab.LocateReport();
    system.ClearLogs();
    grab.HarvestReport();
    ASSERT_TRUE(run) << c.what;
    while (system.CountSent(kWmGetText) < c.reads)
      ASSERT_TRUE(run->Step()) << c.what;
    grab.CancelHarvest();
    while (run->Step()) {
    }
    grab.FinishHarvest();
    EXPECT_EQ(grab.GrabbedText(), c.text) << c.what;
    EXPECT_EQ(shown.Status, c.status) << c.what;
  }
}

TEST_F(ReportCapture, AWorkerThatCannotStartLeavesTheFormAsBeforeTheClick) {
  Find(kThreePages);
  capture.HarvestReport();  // no starter: here, to its end
  capture.CopyGrabbedText();
  capture.SetHarvestStarter([](std::shared_ptr<THarvestRun>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  capture.ClickGrab();
  EXPECT_FALSE(capture.Harvesting());
  EXPECT_FALSE(view.Harvesting);
  EXPECT_EQ(view.Memo1, kWholeText);
  EXPECT_TRUE(view.CopyBtnEnabled);
  EXPECT_EQ(capture.GrabbedText(), kWholeText);
  EXPECT_EQ(view.Status.rfind("Grab could not start: ", 0), 0u) << view.Status;
  EXPECT_EQ(windows.CountSent(kWmGetTextLength), 4) << "the first Grab's reads only";

  // A starter that works again: Grab runs.
  HoldRuns();
  capture.ClickGrab();
  EXPECT_TRUE(capture.Harvesting());
  EXPECT_TRUE(view.Harvesting);
}

// A second Grab with the report at its end gives its last page, as Grab twice does; the text
// it replaced comes back on request, until the next Find Report or Grab.
TEST_F(ReportCapture, UndoGivesBackTheTextAPartialGrabReplaced) {
  Find(kThreePages);
  capture.HarvestReport();
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), "page 3\r\n");
  EXPECT_EQ(view.Status, "The text begins mid-report: scroll the report to its top.");
  ASSERT_EQ(view.StatusAction, TStatusAction::Undo);
  ASSERT_TRUE(capture.CanUndo());

  capture.Undo();
  EXPECT_EQ(capture.GrabbedText(), kWholeText);
  EXPECT_EQ(view.Memo1, kWholeText);
  EXPECT_TRUE(view.CopyBtnEnabled);
  EXPECT_EQ(view.Status, "The text before the last Grab is back: 3 lines.");
  EXPECT_FALSE(capture.CanUndo()) << "once";
  capture.CopyGrabbedText();
  EXPECT_EQ(Clipboard(), kWholeText);

  // Find Report drops what a partial text offered; a whole text offers nothing to undo.
  capture.HarvestReport();
  EXPECT_TRUE(capture.CanUndo());
  report->Shown = 0;
  windows.SetText(report->ReportControl, kThreePages[0]);
  capture.LocateReport();
  EXPECT_FALSE(capture.CanUndo());
  capture.Undo();
  EXPECT_EQ(capture.GrabbedText(), "page 3\r\n");
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), kWholeText);
  EXPECT_FALSE(capture.CanUndo());
  EXPECT_EQ(view.StatusAction, TStatusAction::None);
}

TEST_F(ReportCapture, ScrollToTopAndGrabReadsTheWholeReportFromItsEnd) {
  Find(kThreePages);
  // The report left at its end before the first Grab.
  report->Shown = 2;
  windows.SetText(report->ReportControl, kThreePages[2]);
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), "page 3\r\n");
  ASSERT_EQ(view.StatusAction, TStatusAction::ScrollToTopAndGrab);

  windows.ClearLogs();
  capture.ScrollToTopAndGrab();
  EXPECT_EQ(capture.GrabbedText(), kWholeText);
  EXPECT_EQ(view.Memo1, kWholeText);
  EXPECT_EQ(view.Status, "Read 3 pages, 33 characters.");
  ASSERT_FALSE(windows.SentMessages().empty());
  const auto& home = windows.SentMessages().front();
  EXPECT_EQ(home.Wnd, report->ScrollBar);
  EXPECT_EQ(home.Message, kWmKeyDown);
  EXPECT_EQ(home.WParam, kVkHome);
}

TEST_F(ReportCapture, ScrollToTopThatDoesNotReachTheStartTextReadsNothing) {
  Find(kThreePages);
  capture.HarvestReport();
  // A report whose top no longer shows the start text (Home does nothing here).
  windows.SetKeyDownHandler(report->ScrollBar, [](HWnd, uintptr_t, intptr_t) {});
  windows.SetText(report->ReportControl, "page 3");
  capture.HarvestReport();
  windows.ClearLogs();
  capture.ScrollToTopAndGrab();
  EXPECT_EQ(view.Status,
            "Scrolled to the top, the report still does not begin with \"Exception "
            "Information\": nothing was read.");
  EXPECT_EQ(capture.GrabbedText(), "page 3\r\n");
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 1) << "Home, and no Page Down";
  EXPECT_FALSE(capture.Harvesting());
}

}  // namespace
}  // namespace vestrel
