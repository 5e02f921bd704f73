// The harvest advanced one message at a time, its cancelling, its notices, and Find Report's
// waiting budget, on the simulated window system and clock.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/report_capture.h"
#include "app/report_harvester.h"
#include "app/simulated_report.h"
#include "app/uwndutl.h"
#include "platform/clock.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

using Lines = std::vector<std::string>;

// Keeps the run that Grab starts, for the test to step between other work.
struct HeldHarvest {
  std::shared_ptr<THarvestRun> run;
  THarvestStarter Starter() {
    return [this](std::shared_ptr<THarvestRun> started) { run = std::move(started); };
  }
};

struct SteppedFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture{windows, view};
  HeldHarvest held;
  std::shared_ptr<TSimulatedReport> report;

  void SetUp() override {
    simulated_clock::Set(1000);
    capture.SetHarvestStarter(held.Starter());
  }
  void Find(const Lines& pages) {
    report = AddReportDialog(windows, pages);
    capture.LocateReport();
    ASSERT_TRUE(view.GrabBtnEnabled);
    windows.ClearLogs();
  }
  // Steps the held run to its end, as the worker does, and hands it back to the capture.
  void RunToEnd() {
    ASSERT_TRUE(held.run);
    while (held.run->Step()) {
    }
    capture.FinishHarvest();
  }
};

using SteppedHarvest = SteppedFixture;

TEST(HarvestRun, SendsOneMessagePerStepInTheWholeHarvestsOrder) {
  const Lines pages = {"Exception Information", "page 2\r\nline", "page 3"};
  TSimulatedWindowSystem whole_windows;
  auto whole = AddReportDialog(whole_windows, pages);
  whole_windows.ClearLogs();
  const THarvest expected = HarvestPages(whole_windows, whole->ReportControl, whole->ScrollBar);

  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, pages);
  windows.ClearLogs();
  THarvestRun run(windows, report->ReportControl, report->ScrollBar, {}, {}, /*stream=*/true);
  std::string streamed;
  size_t sent = 0;
  while (run.Step()) {
    EXPECT_EQ(windows.SentMessages().size(), sent + 1) << "one message per step";
    sent = windows.SentMessages().size();
    streamed += run.TakeProgress().NewText;
  }
  EXPECT_FALSE(run.Step());
  EXPECT_EQ(windows.SentMessages().size(), whole_windows.SentMessages().size());
  for (size_t i = 0; i < windows.SentMessages().size(); ++i) {
    EXPECT_EQ(windows.SentMessages()[i].Message, whole_windows.SentMessages()[i].Message) << i;
    EXPECT_EQ(windows.SentMessages()[i].WParam, whole_windows.SentMessages()[i].WParam) << i;
  }
  const THarvest harvest = run.TakeResult();
  EXPECT_EQ(harvest.Text, expected.Text);
  EXPECT_EQ(streamed, expected.Text);
  EXPECT_EQ(harvest.Pages, 3);
}

TEST(HarvestRun, PagesThatDifferOnlyInUnpairedSurrogatesAreBothKept) {
  // Both convert to "x\uFFFD" in UTF-8; as the window gives them they differ.
  const std::u16string first = {u'x', char16_t(0xD800)};
  const std::u16string second = {u'x', char16_t(0xDC00)};
  const std::u16string third = {u'x', char16_t(0xD800), u'!'};
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, {"", "", ""});
  windows.SetTextUnits(report->ReportControl, first);
  int page = 0;
  windows.SetKeyDownHandler(report->ScrollBar, [&](HWnd, uintptr_t, intptr_t) {
    ++page;
    if (page == 1) windows.SetTextUnits(report->ReportControl, second);
    if (page == 2) windows.SetTextUnits(report->ReportControl, third);
  });
  const THarvest harvest = HarvestPages(windows, report->ReportControl, report->ScrollBar);
  EXPECT_EQ(harvest.Pages, 3);
  EXPECT_EQ(harvest.Text, "x\xEF\xBF\xBD\r\nx\xEF\xBF\xBD\r\nx\xEF\xBF\xBD!\r\n");
}

// As the window runs it: a thread steps, this one takes the pages as they come and cancels.
TEST(HarvestRun, PagesTakenWhileAnotherThreadStepsAddUpToTheResult) {
  Lines pages;
  for (int i = 0; i < 3000; ++i)
    pages.push_back("page " + std::to_string(i) + "\r\nsecond line");
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, pages);
  // The Page Down after page 1000 waits for the cancel, so that it comes at that page.
  std::atomic<bool> cancelled{false};
  size_t shown = 0;
  windows.SetKeyDownHandler(report->ScrollBar, [&](HWnd, uintptr_t, intptr_t) {
    while (shown + 1 == 1000 && !cancelled)
      std::this_thread::yield();
    if (shown + 1 < pages.size()) windows.SetText(report->ReportControl, pages[++shown]);
  });
  THarvestRun run(windows, report->ReportControl, report->ScrollBar, {}, {}, /*stream=*/true);
  std::thread worker([&run] {
    while (run.Step()) {
    }
  });
  std::string taken;
  THarvestProgress progress;
  while (!progress.Ended) {
    progress = run.TakeProgress();
    taken += progress.NewText;
    if (progress.Pages >= 1000 && !cancelled) {
      run.Cancel();
      cancelled = true;
    }
  }
  worker.join();
  taken += run.TakeProgress().NewText;
  const THarvest harvest = run.TakeResult();
  EXPECT_EQ(taken, harvest.Text);
  EXPECT_EQ(harvest.End, THarvestEnd::Cancelled);
  EXPECT_EQ(harvest.Pages, 1000);
  const std::string last = "page 999\r\nsecond line\r\n";
  ASSERT_GE(harvest.Text.size(), last.size());
  EXPECT_EQ(harvest.Text.substr(harvest.Text.size() - last.size()), last);
}

// The texts stay as the harvest gives them; the status line says what they lack.
TEST(HarvestNotices, SayWhenTheTextIsNotTheWholeReport) {
  struct Case {
    const char* what;
    Lines pages;
    size_t close_at_page;
    bool close_before;
    bool grab_twice;
    std::string text;
    std::string status;
    TStatusAction action = TStatusAction::None;
  } cases[] = {
      {"whole report",
       {"Exception Information", "page 2"},
       0,
       false,
       false,
       "Exception Information\r\npage 2\r\n",
       "Read 2 pages, 27 characters."},
      {"first page not at the start text",
       {"page 2", "page 3"},
       0,
       false,
       false,
       "page 2\r\npage 3\r\n",
       "The text begins mid-report: scroll the report to its top.",
       TStatusAction::ScrollToTopAndGrab},
      {"window closed before",
       {"Exception Information", "page 2"},
       0,
       true,
       false,
       "",
       "The report window is gone: nothing was read."},
      {"window closed after page 2",
       {"Exception Information", "page 2", "page 3"},
       2,
       false,
       false,
       "Exception Information\r\npage 2\r\n",
       "The report window closed after 2 pages."},
      {"Grab twice",
       {"Exception Information", "page 2", "page 3"},
       0,
       false,
       true,
       "page 3\r\n",
       "The text begins mid-report: scroll the report to its top.",
       TStatusAction::Undo},
      {"report control empty",
       {"", "page 2"},
       0,
       false,
       false,
       "",
       "The report text is empty: nothing was read."},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem windows;
    TCaptureViewState view;
    TReportCapture capture(windows, view);
    auto report = AddReportDialog(windows, c.pages, "Error Report Contents", c.close_at_page);
    // The search finds the report at its top; the first case's report then shows page 2.
    if (c.pages[0] != "Exception Information")
      windows.SetText(report->ReportControl, "Exception Information");
    capture.LocateReport();
    ASSERT_TRUE(view.GrabBtnEnabled) << c.what;
    windows.SetText(report->ReportControl, c.pages[0]);
    if (c.close_before) windows.RemoveWindow(report->TopLevel);
    capture.HarvestReport();
    if (c.grab_twice) capture.HarvestReport();
    EXPECT_EQ(capture.GrabbedText(), c.text) << c.what;
    EXPECT_EQ(view.Memo1, c.text) << c.what;
    EXPECT_EQ(view.CopyBtnEnabled, !c.text.empty()) << c.what;
    EXPECT_EQ(view.Status, c.status) << c.what;
    EXPECT_EQ(view.StatusAction, c.action) << c.what;
  }
}

TEST(HarvestNotices, ACancelOrAnEndAfterAMidReportStartSaysBoth) {
  THarvest harvest;
  harvest.Pages = 1;
  harvest.End = THarvestEnd::Cancelled;
  EXPECT_EQ(HarvestEndMessage(harvest, {}), "Grab cancelled after 1 page: the text ends there.");
  harvest.BeganMidReport = true;
  EXPECT_EQ(HarvestEndMessage(harvest, {}),
            "Begins mid-report. Grab cancelled after 1 page: the text ends there.");
}

TEST_F(SteppedHarvest, CancelAtPageKKeepsThePagesReadAndSaysSo) {
  for (size_t k : {1u, 2u, 4u}) {
    Find({"Exception Information", "page 2", "page 3", "page 4", "page 5", "page 6"});
    capture.HarvestReport();
    ASSERT_TRUE(capture.Harvesting());
    EXPECT_TRUE(view.Harvesting);
    EXPECT_FALSE(view.CopyBtnEnabled);
    // Steps until page k is read (its text message answered), then Esc.
    while (static_cast<size_t>(windows.CountSent(kWmGetText)) < k)
      ASSERT_TRUE(held.run->Step());
    capture.CancelHarvest();
    const size_t sent = windows.SentMessages().size();
    RunToEnd();
    EXPECT_EQ(windows.SentMessages().size(), sent) << "nothing sent after Cancel";
    std::string expected = "Exception Information\r\n";
    for (size_t page = 2; page <= k; ++page)
      expected += "page " + std::to_string(page) + "\r\n";
    EXPECT_EQ(capture.GrabbedText(), expected) << k;
    EXPECT_EQ(view.Memo1, expected) << k;
    EXPECT_TRUE(view.CopyBtnEnabled);
    EXPECT_FALSE(view.Harvesting);
    EXPECT_FALSE(capture.Harvesting());
    EXPECT_EQ(view.Status, "Grab cancelled after " + std::to_string(k) +
                               (k == 1 ? " page" : " pages") + ": the text ends there.");
    windows.RemoveWindow(report->TopLevel);
  }
}

TEST_F(SteppedHarvest, CancelEndsWithinOneMessageOfAWindowThatAnswersIn2Seconds) {
  Find({"Exception Information", "page 2", "page 3", "page 4"});
  for (HWnd wnd : {report->ReportControl, report->ScrollBar})
    windows.SetAnswerDelay(wnd, 2000);
  capture.HarvestReport();
  // The user cancels while the third message (the first Page Down) is under way: the run ends
  // when that message is answered, 2000 ms after it was sent, not a message later. (The key
  // handler runs once the simulated delay has passed.)
  ASSERT_TRUE(held.run->Step());
  ASSERT_TRUE(held.run->Step());
  bool cancelled = false;
  windows.SetKeyDownHandler(report->ScrollBar, [&](HWnd, uintptr_t, intptr_t) {
    capture.CancelHarvest();
    cancelled = true;
  });
  const uint32_t page_down_sent_at = GetTickCount();
  RunToEnd();
  ASSERT_TRUE(cancelled);
  EXPECT_LE(GetTickCount() - page_down_sent_at, 2000u);
  EXPECT_EQ(windows.SentMessages().size(), 3u);
  EXPECT_EQ(capture.GrabbedText(), "Exception Information\r\n");
  EXPECT_EQ(view.Status, "Grab cancelled after 1 page: the text ends there.");
}

TEST_F(SteppedHarvest, ShowsPagesInTheMemoAndProgressAfter300MsThenEvery250Ms) {
  Find({"Exception Information", "page 2", "page 3"});
  capture.HarvestReport();
  EXPECT_EQ(view.Memo1, "");
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(held.run->Step());  // the first page read and paged
  capture.ShowHarvestProgress();
  EXPECT_EQ(view.Memo1, "Exception Information\r\n");
  EXPECT_EQ(view.Status, "") << "not before 300 ms";
  simulated_clock::Advance(kHarvestProgressDelayMs);
  capture.ShowHarvestProgress();
  EXPECT_EQ(view.Status, "Reading the report: 1 page, 21 characters...");
  // The pages go on into the memo at every look, the progress only every 250 ms.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(held.run->Step());
  simulated_clock::Advance(kHarvestProgressIntervalMs - 1);
  capture.ShowHarvestProgress();
  EXPECT_EQ(view.Memo1, "Exception Information\r\npage 2\r\n");
  EXPECT_EQ(view.Status, "Reading the report: 1 page, 21 characters...");
  simulated_clock::Advance(1);
  capture.ShowHarvestProgress();
  EXPECT_EQ(view.Status, "Reading the report: 2 pages, 27 characters...");
  RunToEnd();
  EXPECT_EQ(view.Memo1, capture.GrabbedText());
  EXPECT_EQ(view.Memo1, "Exception Information\r\npage 2\r\npage 3\r\n");
  EXPECT_EQ(view.Status, "Read 3 pages, 33 characters.");
}

TEST_F(SteppedHarvest, ACancelClickWithinTheDoubleClickTimeIsTheDoubleClicksSecondHalf) {
  capture.SetDoubleClickMs(500);
  Find({"Exception Information", "page 2", "page 3"});
  capture.ClickGrab();
  simulated_clock::Advance(499);
  capture.ClickGrab();
  RunToEnd();
  EXPECT_EQ(capture.GrabbedText(), "Exception Information\r\npage 2\r\npage 3\r\n");
  EXPECT_EQ(view.Status, "Read 3 pages, 33 characters.");

  // Later, a click cancels; Esc cancels at once.
  for (uint32_t wait : {500u, 0u}) {
    report->Shown = 0;
    windows.SetText(report->ReportControl, report->Pages[0]);
    simulated_clock::Advance(500);
    capture.ClickGrab();
    ASSERT_TRUE(capture.Harvesting());
    simulated_clock::Advance(wait);
    if (wait > 0)
      capture.ClickGrab();
    else
      capture.CancelHarvest();
    RunToEnd();
    EXPECT_EQ(capture.GrabbedText(), "") << wait;
    EXPECT_EQ(view.Status, "Grab cancelled after 0 pages: the text ends there.") << wait;
  }
}

// A short report is read within the double-click time: the harvest has ended (its end message
// taken) before the second click arrives, which must not start another from the last page.
TEST_F(SteppedHarvest, TheSecondClickOfADoubleClickStartsNothingAfterAShortHarvestEnded) {
  capture.SetDoubleClickMs(500);
  Find({"Exception Information", "page 2", "page 3"});
  const std::string whole = "Exception Information\r\npage 2\r\npage 3\r\n";
  capture.ClickGrab();
  RunToEnd();
  ASSERT_FALSE(capture.Harvesting());
  simulated_clock::Advance(150);
  capture.ClickGrab();
  EXPECT_FALSE(capture.Harvesting());
  EXPECT_EQ(capture.GrabbedText(), whole);
  EXPECT_EQ(view.Memo1, whole);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 4) << "three pages and the read that equals the last";
  EXPECT_EQ(view.Status, "Read 3 pages, 33 characters.");

  // A click after the double-click time is a Grab of its own (and, unscrolled, a last page).
  simulated_clock::Advance(500);
  capture.ClickGrab();
  ASSERT_TRUE(capture.Harvesting());
  RunToEnd();
  EXPECT_EQ(capture.GrabbedText(), "page 3\r\n");

  // So is a click after another command, however soon: Undo, then Grab 100 ms later; Esc,
  // then Grab.
  capture.Undo();
  ASSERT_EQ(capture.GrabbedText(), whole);
  simulated_clock::Advance(100);
  capture.ClickGrab();
  EXPECT_TRUE(capture.Harvesting());
  capture.CancelHarvest();
  RunToEnd();
  simulated_clock::Advance(100);
  capture.ClickGrab();
  EXPECT_TRUE(capture.Harvesting());
}

TEST_F(SteppedHarvest, AnExceptionInTheRunLeavesTheTextTheMemoAndCopyAsTheyWere) {
  Find({"Exception Information", "page 2", "page 3"});
  capture.HarvestReport();
  RunToEnd();
  const std::string earlier = capture.GrabbedText();
  report->Shown = 0;
  windows.SetText(report->ReportControl, report->Pages[0]);
  windows.SetKeyDownHandler(report->ScrollBar, [](HWnd, uintptr_t, intptr_t) {
    throw std::runtime_error("out of memory");
  });
  capture.HarvestReport();
  // The worker's part: the exception ends its loop and goes to the capture.
  try {
    while (held.run->Step()) {
    }
  } catch (...) {
    capture.SetHarvestError(std::current_exception());
  }
  EXPECT_THROW(capture.FinishHarvest(), std::runtime_error);
  EXPECT_EQ(capture.GrabbedText(), earlier);
  EXPECT_EQ(view.Memo1, earlier);
  EXPECT_TRUE(view.CopyBtnEnabled);
  EXPECT_FALSE(view.Harvesting);
  EXPECT_FALSE(capture.Harvesting());
}

TEST(FindReportBudget, EightSlowControlsEndWithinTheBudgetAndSaySo) {
  simulated_clock::Set(5000);
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture(windows, view);
  const HWnd top = windows.AddWindow(0, "#32770", "Error Report Contents");
  for (int i = 0; i < 8; ++i)
    windows.SetAnswerDelay(windows.AddWindow(top, "Static", "slow " + std::to_string(i)), 2000);
  windows.AddWindow(top, "Static", "Exception Information");
  windows.AddWindow(top, "ScrollBar", "");
  const uint32_t start = GetTickCount();
  capture.LocateReport();
  EXPECT_LE(GetTickCount() - start, kLocateBudgetMs);
  EXPECT_EQ(view.Status, kLocateBudgetNotice);
  EXPECT_FALSE(view.GrabBtnEnabled) << "controls past the budget match nothing";
  for (const auto& sent : windows.SentMessages())
    EXPECT_LE(sent.TimeoutMs, kWndAnswerTimeoutMs);

  // Answered in time: found, and said so.
  TSimulatedWindowSystem quick;
  TCaptureViewState shown;
  TReportCapture found(quick, shown);
  const HWnd dialog = quick.AddWindow(0, "#32770", "Error Report Contents");
  quick.SetAnswerDelay(quick.AddWindow(dialog, "Static", "Exception Information"), 1000);
  quick.AddWindow(dialog, "ScrollBar", "");
  shown.Status = "old notice";
  found.LocateReport();
  EXPECT_TRUE(shown.GrabBtnEnabled);
  EXPECT_EQ(shown.Status, "Found the report window, its report text and its scroll bar.");
}

}  // namespace
}  // namespace vestrel
