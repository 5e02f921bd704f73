#include "app/report_harvester.h"

#include <gtest/gtest.h>

#include "app/report_capture.h"
#include "app/simulated_report.h"
#include "app/uwndutl.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "platform/unicode_text.h"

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

TEST_F(ReportHarvester, EmptyOrVanishedReportGivesAnEmptyResult) {
  EXPECT_EQ(Grab({"Exception Information"}), "Exception Information\r\n");

  // The window closed after Find Report: one read, one Page Down, empty result, and nothing
  // for Copy to put on the clipboard.
  windows.RemoveWindow(report->TopLevel);
  view.Memo1 = "old";
  windows.ClearLogs();
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), "");
  EXPECT_EQ(view.Memo1, "");
  EXPECT_FALSE(view.CopyBtnEnabled);
  EXPECT_EQ(windows.CountSent(kWmGetTextLength), 1);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 1);

  // A report control that is empty at the first read (Grab run to its end as it stands).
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

// Catches what the application's message display is asked to show, with the memo's text at
// that moment.
struct ShownMessages {
  explicit ShownMessages(const TCaptureViewState& view) {
    SetMessageDisplay([this, &view](const std::string& text) {
      texts.push_back(text);
      memo_then.push_back(view.Memo1);
    });
  }
  ~ShownMessages() { SetMessageDisplay(nullptr); }
  std::vector<std::string> texts;
  std::vector<std::string> memo_then;
};

TEST_F(ReportHarvester, AReportWindowThatStopsAnsweringEndsGrabWithThePagesReadSoFar) {
  struct Case {
    const char* what;
    bool scroll_bar_only;  // only the scroll bar hangs: the Page Down times out
    size_t messages;       // sent in all
  } cases[] = {
      // Two pages: length, text, Page Down each; then the third read's length times out.
      {"report control", false, 7},
      // Two pages; the second Page Down times out, and nothing is sent after it.
      {"scroll bar", true, 6},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem system;
    TCaptureViewState shown;
    TReportCapture grab(system, shown);
    auto dialog = AddReportDialog(system, {"Exception Information", "page 2", "page 3"});
    grab.LocateReport();
    ASSERT_TRUE(shown.GrabBtnEnabled) << c.what;
    if (c.scroll_bar_only) {
      system.SetKeyDownHandler(dialog->ScrollBar, [&](HWnd, uintptr_t, intptr_t) {
        system.SetText(dialog->ReportControl, "page 2");
        system.SetAnswering(dialog->ScrollBar, false);
      });
    } else {
      dialog->HangAtPage = 2;
    }
    system.ClearLogs();
    ShownMessages messages(shown);
    grab.HarvestReport();

    EXPECT_EQ(grab.GrabbedText(), "Exception Information\r\npage 2\r\n") << c.what;
    EXPECT_EQ(shown.Memo1, grab.GrabbedText()) << c.what;
    EXPECT_TRUE(shown.CopyBtnEnabled) << c.what;
    EXPECT_EQ(system.SentMessages().size(), c.messages) << c.what;
    for (const auto& sent : system.SentMessages())
      EXPECT_EQ(sent.TimeoutMs, kWndAnswerTimeoutMs) << c.what;
    EXPECT_TRUE(messages.texts.empty()) << "no box: the status line says it";
    EXPECT_EQ(shown.Status, "The report window did not answer after 2 pages.") << c.what;

    grab.CopyGrabbedText();
    EXPECT_EQ(TClipboard(system.Clipboard()).AsText(), grab.GrabbedText()) << c.what;
  }
}

TEST_F(ReportHarvester, AHarvestCutByALimitSaysSoAfterTheMemoIsFilled) {
  ShownMessages messages(view);
  THarvestLimits limits;
  limits.MaxPages = 2;
  capture.SetHarvestLimits(limits);
  Grab({"Exception Information", "page 2", "page 3"});
  EXPECT_EQ(capture.GrabbedText(), "Exception Information\r\npage 2\r\n");
  EXPECT_TRUE(view.CopyBtnEnabled);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 2);
  EXPECT_TRUE(messages.texts.empty());
  EXPECT_EQ(view.Status, "Cut after 2 pages: Grab reads at most 2 pages, 256 MiB.");

  // A report that ends by itself says nothing.
  messages.texts.clear();
  capture.SetHarvestLimits(THarvestLimits());
  Grab({"Exception Information", "page 2", "page 3"});
  EXPECT_TRUE(messages.texts.empty());
}

TEST_F(ReportHarvester, KeepsEveryCharacterAndCopiesItAsUnicodeAndAsAnsiText) {
  // Cyrillic, CJK and an emoji lie outside Windows-1252; the umlaut and the euro sign do not.
  const std::string page2 = "Модуль 模块 \xF0\x9F\x98\x80\nKäfer 5 €";
  const std::string text = Grab({"Exception Information", page2});
  EXPECT_EQ(text, "Exception Information\r\nМодуль 模块 \xF0\x9F\x98\x80\r\nKäfer 5 €\r\n");
  EXPECT_EQ(view.Memo1, text);

  capture.CopyGrabbedText();
  TClipboard clipboard(windows.Clipboard());
  EXPECT_EQ(clipboard.AsUnicodeText(), text);
  // The ANSI form (natively Windows-1252): one '?' per character the code page lacks, the rest
  // byte for byte.
  EXPECT_EQ(clipboard.AsText(), Utf8ToAnsi(text));
#ifndef _WIN32
  EXPECT_EQ(clipboard.AsText(),
            "Exception Information\r\n?????? ?? ?\r\nK\xE4"
            "fer 5 \x80\r\n");
#endif
  EXPECT_EQ(windows.Clipboard().LiveGlobalBlocks(), 2);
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
  const THarvest harvest = HarvestPages(windows, report, scroller, limits);
  EXPECT_EQ(harvest.Text, "page 0\r\npage 1\r\npage 2\r\npage 3\r\npage 4\r\n");
  EXPECT_EQ(harvest.Pages, 5);
  EXPECT_EQ(harvest.End, THarvestEnd::PageLimit);
  EXPECT_EQ(windows.CountSent(kWmGetText), 5);
  // The Page Down after the last read is sent too.
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 5);
  EXPECT_EQ(windows.SentMessages().back().Message, kWmKeyDown);
  EXPECT_EQ(HarvestEndMessage(harvest, limits),
            "Cut after 5 pages: Grab reads at most 5 pages, 256 MiB.");

  // The program's own limits.
  EXPECT_EQ(THarvestLimits().MaxPages, 100000);
  EXPECT_EQ(THarvestLimits().MaxTextBytes, int64_t{256} << 20);
}

TEST(HarvestPages, AReportThatSettlesOnTheLastAllowedReadIsWhole) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, {"Exception Information", "page 2"});
  THarvestLimits limits;
  limits.MaxPages = 3;  // two pages and the read that equals the second
  const THarvest harvest = HarvestPages(windows, report->ReportControl, report->ScrollBar, limits);
  EXPECT_EQ(harvest.End, THarvestEnd::Settled);
  EXPECT_EQ(harvest.Pages, 2);
  EXPECT_EQ(HarvestEndMessage(harvest, limits), "");
}

TEST(HarvestPages, LeavesOutThePageThatWouldPassTheSizeLimitAndStops) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, {"0123456789", "abcdefghij", "ABCDEFGHIJ", "end"});
  THarvestLimits limits;
  limits.MaxTextBytes = 35;  // two pages of 12 bytes fit, a third does not
  windows.ClearLogs();
  THarvest harvest = HarvestPages(windows, report->ReportControl, report->ScrollBar, limits);
  EXPECT_EQ(harvest.Text, "0123456789\r\nabcdefghij\r\n");
  EXPECT_EQ(harvest.Pages, 2);
  EXPECT_EQ(harvest.End, THarvestEnd::SizeLimit);
  // Three reads, each followed by its Page Down, the refused one's too.
  EXPECT_EQ(windows.CountSent(kWmGetText), 3);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 3);
  EXPECT_EQ(windows.SentMessages().back().Message, kWmKeyDown);
  EXPECT_EQ(report->Shown, 3u);
  EXPECT_EQ(HarvestEndMessage(harvest, limits),
            "Cut after 2 pages: Grab reads at most 100000 pages, 35 bytes.");

  limits.MaxTextBytes = 36;  // exactly three pages; the fourth does not fit
  report->Shown = 0;
  windows.SetText(report->ReportControl, report->Pages[0]);
  harvest = HarvestPages(windows, report->ReportControl, report->ScrollBar, limits);
  EXPECT_EQ(harvest.Text.size(), 36u);
  EXPECT_EQ(harvest.Pages, 3);
  EXPECT_EQ(harvest.End, THarvestEnd::SizeLimit);
}

TEST(HarvestPages, ReadsNoMoreThanTheTextLeftWhateverLengthTheControlReports) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(windows, {"Exception Information", "page 2"});
  // A window of another process may answer WM_GETTEXTLENGTH with any count.
  windows.SetReportedTextLength(report->ReportControl, intptr_t{1} << 40);
  THarvestLimits limits;
  limits.MaxTextBytes = 1000;
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits).Text,
            "Exception Information\r\npage 2\r\n");
  EXPECT_EQ(windows.LargestScratchRequest(), 2004u);  // 1001 UTF-16 units and the zero

  // A page that really is longer than what is left is read cut, left out, and ends the run.
  windows.SetText(report->ReportControl, std::string(2000, 'x'));
  const THarvest harvest = HarvestPages(windows, report->ReportControl, report->ScrollBar, limits);
  EXPECT_EQ(harvest.Text, "");
  EXPECT_EQ(harvest.End, THarvestEnd::SizeLimit);
  EXPECT_EQ(windows.LargestScratchRequest(), 2004u);
  EXPECT_EQ(windows.LiveScratchBlocks(), 0);

  // Characters that take more than one byte count by their bytes: 11 characters of two bytes
  // each do not fit into 20 bytes, though 11 is less than 20.
  windows.SetReportedTextLength(report->ReportControl, -1);
  windows.SetText(report->ReportControl, "ÄÄÄÄÄÄÄÄÄÄÄ");
  limits.MaxTextBytes = 20;
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits).End,
            THarvestEnd::SizeLimit);
  limits.MaxTextBytes = 24;
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar, limits).Text,
            "ÄÄÄÄÄÄÄÄÄÄÄ\r\n");
}

TEST(HarvestPages, AsksForAScratchBlockOnlyForAPageLongerThanEveryPageBefore) {
  TSimulatedWindowSystem windows;
  auto report = AddReportDialog(
      windows, {"Exception Information", "short", "a page longer than the first page"});
  EXPECT_EQ(HarvestPages(windows, report->ReportControl, report->ScrollBar).Text,
            "Exception Information\r\nshort\r\na page longer than the first page\r\n");
  EXPECT_EQ(windows.CountSent(kWmGetText), 4);
  EXPECT_EQ(windows.ScratchRequests(), 2);  // for the first page and the third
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
  int32_t GetWindowTextW(HWnd wnd, char16_t* buffer, int32_t max_count) override {
    return inner.GetWindowTextW(wnd, buffer, max_count);
  }
  bool IsWindow(HWnd wnd) override { return inner.IsWindow(wnd); }
  int32_t GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) override {
    return inner.GetClassNameA(wnd, buffer, max_count);
  }
  TSendResult SendMessageTimeoutW(HWnd wnd, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                  uint32_t timeout_ms) override {
    if (message == kWmGetText && --fail_at_read == 0) throw EOutOfMemory();
    return inner.SendMessageTimeoutW(wnd, message, wparam, lparam, timeout_ms);
  }
  std::unique_ptr<TScratchBlock> AllocScratch(size_t size) override {
    return inner.AllocScratch(size);
  }
  TClipboardSystem& Clipboard() override { return inner.Clipboard(); }
  HWnd WindowFromPoint(TPoint point) override { return inner.WindowFromPoint(point); }
  HWnd RootWindow(HWnd wnd) override { return inner.RootWindow(wnd); }
  uint32_t WindowProcessId(HWnd wnd) override { return inner.WindowProcessId(wnd); }
  uint32_t OwnProcessId() override { return inner.OwnProcessId(); }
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
