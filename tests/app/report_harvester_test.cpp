#include "app/report_harvester.h"

#include <gtest/gtest.h>

#include "app/report_capture.h"
#include "app/simulated_report.h"
#include "platform/exceptions.h"

namespace vestrel {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, EndsLinesAtCrLfLoneCrOrLoneLfAndStopsAtZero) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo", {"one", "two"}},
      {"one\rtwo\rthree", {"one", "two", "three"}},
      {"one\ntwo", {"one", "two"}},
      {"one\n\rtwo", {"one", "", "two"}},
      {"one\r\r\ntwo", {"one", "", "two"}},
      {"one\r\n", {"one"}},
      {"one\r\n\r\n", {"one", ""}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {std::string("one\0two", 7), {"one"}},
      {std::string("one\r\n\0two", 9), {"one"}},
      {std::string("\0one", 4), {}},
  };
  Lines lines{"left over"};
  for (const Case& c : cases) {
    SplitLines(c.text, lines);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.text);
  }
}

// Runs Grab against a simulated dialog showing pages.
struct HarvestFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TCaptureViewState view;
  TReportCapture capture{windows, view};
  std::shared_ptr<TSimulatedReport> report;

  std::string Grab(const Lines& pages, size_t close_at_page = 0) {
    report = AddReportDialog(windows, pages, "Error Report Contents", close_at_page);
    capture.LocateReport();
    EXPECT_TRUE(view.GrabBtnEnabled);
    windows.ClearLogs();
    capture.HarvestReport();
    return capture.GrabbedText();
  }
};

using ReportHarvester = HarvestFixture;

TEST_F(ReportHarvester, ThreePagesTakeFourReadsAndFourPageDowns) {
  const std::string text = Grab({"Exception Information\r\nline 2", "line 3\r\nline 4", "line 5"});
  EXPECT_EQ(text, "Exception Information\r\nline 2\r\nline 3\r\nline 4\r\nline 5\r\n");
  EXPECT_EQ(view.Memo1, text);
  EXPECT_TRUE(view.CopyBtnEnabled);

  // Read (length, text), then Page Down to the scroll bar with its own handle as lparam.
  std::vector<uint32_t> order;
  for (const auto& sent : windows.SentMessages()) {
    order.push_back(sent.Message);
    if (sent.Message == kWmKeyDown) {
      EXPECT_EQ(sent.Wnd, report->ScrollBar);
      EXPECT_EQ(sent.WParam, kVkNext);
      EXPECT_EQ(sent.LParam, static_cast<intptr_t>(report->ScrollBar));
    } else {
      EXPECT_EQ(sent.Wnd, report->ReportControl);
    }
  }
  const std::vector<uint32_t> one_page{kWmGetTextLength, kWmGetText, kWmKeyDown};
  std::vector<uint32_t> expected;
  for (int i = 0; i < 4; ++i)
    expected.insert(expected.end(), one_page.begin(), one_page.end());
  EXPECT_EQ(order, expected);
  EXPECT_EQ(windows.LiveScratchBlocks(), 0);
}

TEST_F(ReportHarvester, EveryLineEndsInCrLfWhateverBreaksThePagesUse) {
  struct Case {
    const char* what;
    Lines pages;
    std::string text;
  } cases[] = {
      {"lone CR", {"Exception Information\ra\rb"}, "Exception Information\r\na\r\nb\r\n"},
      {"lone LF", {"Exception Information\na"}, "Exception Information\r\na\r\n"},
      {"trailing break", {"Exception Information\r\n", "a\r\n"}, "Exception Information\r\na\r\n"},
      {"only a break",
       {"Exception Information", "\r\n", "b"},
       "Exception Information\r\n\r\nb\r\n"},
      {"LF CR", {"Exception Information\n\ra"}, "Exception Information\r\n\r\na\r\n"},
      {"A B A",
       {"Exception Information", "B", "Exception Information"},
       "Exception Information\r\nB\r\nException Information\r\n"},
      {"same lines, other breaks",
       {"Exception Information\r\na", "Exception Information\na"},
       "Exception Information\r\na\r\nException Information\r\na\r\n"},
      {"zero character",
       {std::string("Exception Information\0hidden", 28)},
       "Exception Information\r\n"},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem system;
    TCaptureViewState shown;
    TReportCapture grab(system, shown);
    auto dialog = AddReportDialog(system, c.pages);
    grab.LocateReport();
    ASSERT_TRUE(shown.GrabBtnEnabled) << c.what;
    grab.HarvestReport();
    EXPECT_EQ(grab.GrabbedText(), c.text) << c.what;
  }
}

TEST_F(ReportHarvester, WindowClosingMidHarvestGivesThePagesReadSoFar) {
  EXPECT_EQ(Grab({"Exception Information", "page 2", "page 3"}, /*close_at_page=*/2),
            "Exception Information\r\npage 2\r\n");
  EXPECT_FALSE(windows.Exists(report->TopLevel));
  // Two pages, then two empty reads of the vanished control.
  EXPECT_EQ(windows.CountSent(kWmGetTextLength), 4);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 4);
  EXPECT_TRUE(view.CopyBtnEnabled);
}

TEST_F(ReportHarvester, EmptyOrVanishedReportGivesAnEmptyResultAndEnablesCopy) {
  EXPECT_EQ(Grab({"Exception Information"}), "Exception Information\r\n");

  // The window closed after Find Report: one read, one Page Down, empty result.
  windows.RemoveWindow(report->TopLevel);
  view.Memo1 = "old";
  view.CopyBtnEnabled = false;
  windows.ClearLogs();
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), "");
  EXPECT_EQ(view.Memo1, "");
  EXPECT_TRUE(view.CopyBtnEnabled);
  EXPECT_EQ(windows.CountSent(kWmGetTextLength), 1);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 1);

  // A report control that is empty at the first read.
  TSimulatedWindowSystem system;
  auto empty = AddReportDialog(system, {"Exception Information"});
  TReportSearch search;
  search.ReportStaticWnd = empty->ReportControl;
  search.ScrollerWnd = empty->ScrollBar;
  system.SetText(empty->ReportControl, "");
  std::string grabbed = "previous";
  TCaptureViewState shown;
  HarvestReport(system, search, grabbed, shown);
  EXPECT_EQ(grabbed, "");
  EXPECT_TRUE(shown.CopyBtnEnabled);
}

TEST_F(ReportHarvester, GrabAgainWithoutScrollingBackGivesTheLastPage) {
  Grab({"Exception Information", "page 2", "page 3"});
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), "page 3\r\n");
}

TEST(HarvestPages, StopsAtThePageLimitWhenTheTextNeverSettles) {
  TSimulatedWindowSystem windows;
  const HWnd report = windows.AddWindow(0, "Static", "page 0");
  const HWnd scroller = windows.AddWindow(0, "ScrollBar", "");
  int shown = 0;
  windows.SetKeyDownHandler(scroller, [&](HWnd, uintptr_t, intptr_t) {
    windows.SetText(report, "page " + std::to_string(++shown));
  });
  THarvestLimits limits;
  limits.MaxPages = 5;
  EXPECT_EQ(HarvestPages(windows, report, scroller, limits),
            "page 0\r\npage 1\r\npage 2\r\npage 3\r\npage 4\r\n");
  EXPECT_EQ(windows.CountSent(kWmGetText), 5);
}

TEST(HarvestPages, LeavesOutThePageThatWouldPassTheSizeLimitAndStops) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, {"0123456789", "abcdefghij", "ABCDEFGHIJ", "end"});
  THarvestLimits limits;
  limits.MaxTextBytes = 35;  // two pages of 12 bytes fit, a third does not
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits),
            "0123456789\r\nabcdefghij\r\n");
  limits.MaxTextBytes = 36;  // exactly three pages
  report->Shown = 0;
  windows.SetText(report->ReportControl, report->Pages[0]);
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits).size(), 36u);
}

TEST(HarvestPages, ReadsNoMoreThanTheTextLeftWhateverLengthTheControlReports) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, {"Exception Information", "page 2"});
  // A window of another process may answer WM_GETTEXTLENGTH with any count.
  windows.SetReportedTextLength(report->ReportControl, intptr_t{1} << 40);
  THarvestLimits limits;
  limits.MaxTextBytes = 1000;
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits),
            "Exception Information\r\npage 2\r\n");
  EXPECT_EQ(windows.LargestScratchRequest(), 1002u);  // 1001 characters and the zero

  // A page that really is longer than what is left is still left out.
  windows.SetText(report->ReportControl, std::string(2000, 'x'));
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits), "");
  EXPECT_EQ(windows.LargestScratchRequest(), 1002u);  // 1001 characters and the zero
  EXPECT_EQ(windows.LiveScratchBlocks(), 0);
}

// Forwards to a simulated window system and fails at the given text read.
class FailingWindows final : public TWindowSystem {
 public:
  TSimulatedWindowSystem inner;
  int fail_at_read = 2;
  void EnumWindows(TWndEnumProc proc, intptr_t param) override { inner.EnumWindows(proc, param); }
  void EnumChildWindows(HWnd parent, TWndEnumProc proc, intptr_t param) override {
    inner.EnumChildWindows(parent, proc, param);
  }
  int32_t GetWindowTextA(HWnd wnd, char* buffer, int32_t max_count) override {
    return inner.GetWindowTextA(wnd, buffer, max_count);
  }
  int32_t GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) override {
    return inner.GetClassNameA(wnd, buffer, max_count);
  }
  intptr_t SendMessageA(HWnd wnd, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == kWmGetText && --fail_at_read == 0) throw EOutOfMemory();
    return inner.SendMessageA(wnd, message, wparam, lparam);
  }
  std::unique_ptr<TScratchBlock> AllocScratch(size_t size) override {
    return inner.AllocScratch(size);
  }
  TClipboardSystem& Clipboard() override { return inner.Clipboard(); }
};

TEST(HarvestReport, AnExceptionLeavesTheResultTheMemoAndCopyAsTheyWere) {
  FailingWindows windows;
  auto report = AddReportDialog(windows.inner, {"Exception Information", "page 2"});
  TReportSearch search;
  search.ReportStaticWnd = report->ReportControl;
  search.ScrollerWnd = report->ScrollBar;
  std::string grabbed = "earlier";
  TCaptureViewState view;
  view.Memo1 = "earlier";
  EXPECT_THROW(HarvestReport(windows, search, grabbed, view), EOutOfMemory);
  EXPECT_EQ(grabbed, "earlier");
  EXPECT_EQ(view.Memo1, "earlier");
  EXPECT_FALSE(view.CopyBtnEnabled);
  EXPECT_EQ(windows.inner.LiveScratchBlocks(), 0);
}

TEST_F(ReportHarvester, ACopyThatCannotPutTheTextThereLeavesTheClipboardAsItWas) {
  TClipboard clipboard(windows.Clipboard());
  clipboard.SetAsText("something the user copied before");
  Grab({"Exception Information"});
  windows.Clipboard().SetFailingCall(TSimulatedClipboard::TCall::ClipboardOwner);
  EXPECT_THROW(capture.CopyGrabbedText(), Exception);
  windows.Clipboard().SetFailingCall(TSimulatedClipboard::TCall::None);
  EXPECT_EQ(clipboard.AsText(), "something the user copied before");
}

TEST_F(ReportHarvester, CopyPutsExactlyTheGrabbedTextOnTheClipboard) {
  TClipboard(windows.Clipboard()).SetAsText("something the user copied before");
  Grab({"Exception Information\rline 2", "line 3"});
  capture.CopyGrabbedText();
  EXPECT_EQ(TClipboard(windows.Clipboard()).AsText(),
            "Exception Information\r\nline 2\r\nline 3\r\n");
  EXPECT_EQ(TClipboard(windows.Clipboard()).AsText(), capture.GrabbedText());
}

}  // namespace
}  // namespace vestrel
