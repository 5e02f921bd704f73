#include "app/report_locator.h"

#include <gtest/gtest.h>

#include "app/simulated_report.h"
#include "app/uwndutl.h"

namespace vestrel {
namespace {

struct LocatorFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TReportSearch search;
  TCaptureViewState view;

  void Locate() { LocateReport(windows, search, view); }
};

using ReportLocator = LocatorFixture;

TEST_F(ReportLocator, FindsTheDialogWithItsReportControlTwoLevelsDown) {
  windows.AddWindow(0, "Notepad", "Untitled - Notepad");
  windows.SetNextHandle(0x000A01B0);
  auto report = AddReportDialog(windows, {"Exception Information\r\nCode: 0xc0000005"});
  Locate();

  EXPECT_EQ(search.ReportTitle, "Error Report Contents");
  EXPECT_EQ(search.ReportStart, "Exception Information");
  EXPECT_EQ(search.TopLevelWnd, report->TopLevel);
  EXPECT_EQ(search.ReportStaticWnd, report->ReportControl);
  EXPECT_EQ(search.ScrollerWnd, report->ScrollBar);
  EXPECT_EQ(view.TopLevEdit, "$000A01B0");
  EXPECT_EQ(view.StaticWndEdit, FormatWndHandle(report->ReportControl));
  EXPECT_EQ(view.ScrollerEdit, FormatWndHandle(report->ScrollBar));
  EXPECT_TRUE(view.GrabBtnEnabled);
  EXPECT_FALSE(view.CopyBtnEnabled);
  // Every descendant's text is read, also after both controls were found.
  EXPECT_EQ(windows.CountSent(kWmGetTextLength), 5);
}

TEST(FormatWndHandle, ShowsADollarAndEightUpperCaseDigits) {
  EXPECT_EQ(FormatWndHandle(0xA01B2), "$000A01B2");
  EXPECT_EQ(FormatWndHandle(0), "$00000000");
  EXPECT_EQ(FormatWndHandle(0xabcdef12), "$ABCDEF12");
  EXPECT_EQ(FormatWndHandle(0xFFFFFFFF), "$FFFFFFFF");
  EXPECT_EQ(FormatWndHandle(0x2A).size(), 9u);
}

TEST(BeginsWith, MatchesOnlyAtTheFirstCharacterByteForByte) {
  struct Case {
    const char* text;
    const char* prefix;
    bool matches;
  } cases[] = {
      {"Error Report Contents", "Error Report Contents", true},
      {"Error Report Contents - Application", "Error Report Contents", true},
      {"The Error Report Contents", "Error Report Contents", false},
      {"error report contents", "Error Report Contents", false},
      {"Error Report", "Error Report Contents", false},
      {"Error Report Contents", "", false},
      {"", "", false},
      {"", "E", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BeginsWith(c.text, c.prefix), c.matches) << '"' << c.text << "\" / \"" << c.prefix;
}

TEST_F(ReportLocator, TakesTheTitleTextFromTheEditAtEachSearch) {
  struct Case {
    std::string title;
    std::string search_text;
    bool found;
  } cases[] = {
      {"Error Report Contents - more words", "Error Report Contents", true},
      {"Other words Error Report Contents", "Error Report Contents", false},
      {"ERROR REPORT CONTENTS", "Error Report Contents", false},
      {"Error Report Contents", "", false},
      {"Contenu du rapport d'erreur", "Contenu du rapport", true},
      // A title is cut to 1023 characters before the test.
      {std::string(1100, 'T'), std::string(1023, 'T'), true},
      {std::string(1100, 'T'), std::string(1024, 'T'), false},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem system;
    AddReportDialog(system, {"Exception Information"}, c.title);
    TReportSearch state;
    TCaptureViewState shown;
    shown.RepEdit = c.search_text;
    LocateReport(system, state, shown);
    EXPECT_EQ(state.TopLevelWnd != 0, c.found) << c.title.substr(0, 40);
    EXPECT_EQ(shown.GrabBtnEnabled, c.found) << c.title.substr(0, 40);
    if (!c.found) {
      EXPECT_EQ(shown.TopLevEdit, "-");
    }
  }
}

TEST_F(ReportLocator, FirstMatchingWindowWinsAndTheRestAreNotLookedAt) {
  auto first = AddReportDialog(windows, {"Exception Information 1"});
  auto second = AddReportDialog(windows, {"Exception Information 2"});
  const HWnd after = windows.AddWindow(0, "Other", "Other");
  Locate();
  EXPECT_EQ(search.TopLevelWnd, first->TopLevel);
  EXPECT_EQ(search.ReportStaticWnd, first->ReportControl);
  EXPECT_EQ(windows.TitleQueries(), std::vector<HWnd>{first->TopLevel});
  (void)second;
  (void)after;
}

TEST_F(ReportLocator, ReportControlMustBeAStaticWhoseTextBeginsWithTheStartText) {
  const HWnd top = windows.AddWindow(0, "#32770", "Error Report Contents");
  windows.AddWindow(top, "Edit", "Exception Information");             // wrong class
  windows.AddWindow(top, "static", "Exception Information");           // class case differs
  windows.AddWindow(top, "Static", "Details: Exception Information");  // not at the start
  windows.AddWindow(top, "Static", "exception information");           // text case differs
  const HWnd exact = windows.AddWindow(top, "Static", "Exception Information");
  windows.AddWindow(top, "Static", "Exception Information, second");
  windows.AddWindow(top, "scrollbar", "");
  const HWnd scroller = windows.AddWindow(top, "ScrollBar", "");
  windows.AddWindow(top, "ScrollBar", "");
  Locate();
  EXPECT_EQ(search.ReportStaticWnd, exact);
  EXPECT_EQ(search.ScrollerWnd, scroller);
  EXPECT_TRUE(view.GrabBtnEnabled);
}

TEST_F(ReportLocator, ReportControlWithoutScrollBarShowsOnlyItsHandle) {
  const HWnd top = windows.AddWindow(0, "#32770", "Error Report Contents");
  const HWnd report = windows.AddWindow(top, "Static", "Exception Information");
  Locate();
  EXPECT_EQ(view.TopLevEdit, FormatWndHandle(top));
  EXPECT_EQ(view.StaticWndEdit, FormatWndHandle(report));
  EXPECT_EQ(view.ScrollerEdit, "-");
  EXPECT_FALSE(view.GrabBtnEnabled);
}

TEST_F(ReportLocator, ScrollBarWithoutReportControlShowsNeither) {
  auto report = AddReportDialog(windows, {"Something else entirely"});
  Locate();
  EXPECT_EQ(search.ScrollerWnd, report->ScrollBar);
  EXPECT_EQ(view.TopLevEdit, FormatWndHandle(report->TopLevel));
  EXPECT_EQ(view.StaticWndEdit, "-");
  EXPECT_EQ(view.ScrollerEdit, "-");
  EXPECT_FALSE(view.GrabBtnEnabled);

  // An empty start text finds no report control either.
  TSimulatedWindowSystem other;
  AddReportDialog(other, {"Exception Information"});
  TCaptureViewState shown;
  shown.RepStartEdit = "";
  LocateReport(other, search, shown);
  EXPECT_EQ(search.ReportStaticWnd, 0u);
  EXPECT_EQ(shown.StaticWndEdit, "-");
  EXPECT_FALSE(shown.GrabBtnEnabled);
}

TEST_F(ReportLocator, SearchWithoutReportWindowLeavesTheOldChildHandlesAlone) {
  auto report = AddReportDialog(windows, {"Exception Information"});
  Locate();
  windows.RemoveWindow(report->TopLevel);
  TCaptureViewState fresh;
  LocateReport(windows, search, fresh);
  EXPECT_EQ(search.TopLevelWnd, 0u);
  EXPECT_EQ(search.ReportStaticWnd, report->ReportControl);
  EXPECT_EQ(search.ScrollerWnd, report->ScrollBar);
  EXPECT_EQ(fresh.TopLevEdit, "-");
  EXPECT_EQ(fresh.StaticWndEdit, "-");
  EXPECT_FALSE(fresh.GrabBtnEnabled);
}

TEST_F(ReportLocator, AChildThatDoesNotAnswerMatchesNothingAndTheSearchGoesOn) {
  const HWnd top = windows.AddWindow(0, "#32770", "Error Report Contents");
  const HWnd hung_report = windows.AddWindow(top, "Static", "Exception Information");
  const HWnd hung_scroller = windows.AddWindow(top, "ScrollBar", "");
  const HWnd report = windows.AddWindow(top, "Static", "Exception Information, answering");
  const HWnd scroller = windows.AddWindow(top, "ScrollBar", "");
  windows.SetAnswering(hung_report, false);
  windows.SetAnswering(hung_scroller, false);
  Locate();
  EXPECT_EQ(search.ReportStaticWnd, report);
  EXPECT_EQ(search.ScrollerWnd, scroller);
  EXPECT_TRUE(view.GrabBtnEnabled);
  // Each child was asked once, with the time limit, and the hung ones nothing more.
  EXPECT_EQ(windows.CountSent(kWmGetTextLength), 4);
  for (const auto& sent : windows.SentMessages())
    EXPECT_EQ(sent.TimeoutMs, kWndAnswerTimeoutMs);

  // Only hung controls: nothing found, nothing said.
  windows.SetAnswering(report, false);
  windows.SetAnswering(scroller, false);
  view = TCaptureViewState();
  Locate();
  EXPECT_EQ(search.ReportStaticWnd, 0u);
  EXPECT_EQ(view.StaticWndEdit, "-");
  EXPECT_FALSE(view.GrabBtnEnabled);
}

TEST_F(ReportLocator, SearchTextsOutsideTheAnsiCodePageFindTheirWindows) {
  // A Russian title and a Japanese start text: no ANSI code page holds both.
  const std::string title = "Содержимое отчёта об ошибке";
  const std::string start = "例外情報";
  auto report = AddReportDialog(windows, {start + " (0xc0000005) \xF0\x9F\x92\xA5"}, title);
  windows.AddWindow(0, "#32770", "Содержимое");       // shorter: does not begin with the title
  view.RepEdit = title.substr(0, title.find(" об"));  // a beginning is enough
  view.RepStartEdit = start;
  Locate();
  EXPECT_EQ(search.ReportTitle, "Содержимое отчёта");
  EXPECT_EQ(search.TopLevelWnd, report->TopLevel);
  EXPECT_EQ(search.ReportStaticWnd, report->ReportControl);
  EXPECT_TRUE(view.GrabBtnEnabled);

  // The same characters in another script do not match: "Е" (Cyrillic) is not "E" (Latin).
  view = TCaptureViewState();
  view.RepEdit = "Сontent";  // begins with a Cyrillic letter
  AddReportDialog(windows, {"Exception Information"}, "Content");
  Locate();
  EXPECT_EQ(search.TopLevelWnd, 0u);
}

}  // namespace
}  // namespace vestrel
