#include "app/report_pick.h"

#include <gtest/gtest.h>

#include "app/report_locator.h"
#include "app/simulated_report.h"
#include "platform/unicode_text.h"

namespace vestrel {
namespace {

TEST(FirstLineStart, TakesTheFirstLineUpTo64UnitsAndNeverHalfAPair) {
  const std::u16string a63(63, u'a');
  const std::u16string a64(64, u'a');
  const std::u16string smile = u"\U0001F600";  // two units
  const struct {
    const char* name;
    std::u16string text;
    std::u16string start;
  } cases[] = {
      {"CR LF", u"Exception Information\r\nCode", u"Exception Information"},
      {"lone LF", u"one\ntwo", u"one"},
      {"lone CR", u"one\rtwo", u"one"},
      {"zero", std::u16string(u"one\0two", 7), u"one"},
      {"a break first", u"\r\nsecond line", u""},
      {"empty", u"", u""},
      {"exactly 64", a64, a64},
      {"65 cut to 64", a64 + u"b", a64},
      {"a pair at 63 and 64 stays out whole", a63 + smile + u"z", a63},
      {"a pair at 62 and 63 is kept", std::u16string(62, u'a') + smile + u"z",
       std::u16string(62, u'a') + smile},
      {"a pair ending the line is kept", a63.substr(0, 10) + smile + u"\r\n",
       u"aaaaaaaaaa" + smile},
      {"Cyrillic", u"Сведения об исключении\r\n", u"Сведения об исключении"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FirstLineStart(c.text), c.start) << c.name;
}

// A desktop of three programs: the report window of another program, a window of Vestrel
// itself and an editor, side by side; nothing below y = 400.
struct PickFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  std::shared_ptr<TSimulatedReport> report;
  HWnd own = 0, own_edit = 0, editor = 0, long_line = 0, pair_line = 0, empty = 0;

  void SetUp() override {
    report = AddReportDialog(windows, {"Сведения об исключении\r\nКод: 0xc0000005"},
                             "Содержимое отчёта об ошибке");
    report->PlaceAt(windows, 0, 0);
    own = windows.AddWindow(0, "VestrelMainWindow", "Vestrel");
    windows.SetProcessId(own, TSimulatedWindowSystem::kOwnProcess);
    windows.SetBounds(own, Rect(400, 0, 800, 300));
    own_edit = windows.AddWindow(own, "Edit", "Error Report Contents");
    windows.SetBounds(own_edit, Rect(420, 20, 600, 40));
    editor = windows.AddWindow(0, "Notepad", "Notes");
    windows.SetBounds(editor, Rect(800, 0, 1000, 400));
    long_line = windows.AddWindow(editor, "Edit", std::string(70, 'x') + "\r\nsecond");
    windows.SetBounds(long_line, Rect(800, 100, 1000, 150));
    pair_line = windows.AddWindow(editor, "Edit", std::string(63, 'y') + "\xF0\x9F\x98\x80!");
    windows.SetBounds(pair_line, Rect(800, 150, 1000, 200));
    empty = windows.AddWindow(editor, "Edit", "");
    windows.SetBounds(empty, Rect(800, 200, 1000, 250));
  }
};

using PickWindowAtPoint = PickFixture;

TEST_F(PickWindowAtPoint, GivesTheTitleAndTheStartOfTheControlUnderThePoint) {
  const struct {
    const char* name;
    TPoint point;
    bool pickable;
    std::string title;
    std::string start;
  } cases[] = {
      {"the report text",
       {100, 100},
       true,
       "Содержимое отчёта об ошибке",
       "Сведения об исключении"},
      {"the report window's caption", {100, 10}, true, "Содержимое отчёта об ошибке", ""},
      {"the scroll bar: no text", {370, 100}, true, "Содержимое отчёта об ошибке", ""},
      {"a first line of 70 cut at 64", {900, 120}, true, "Notes", std::string(64, 'x')},
      {"a pair at 63 and 64", {900, 170}, true, "Notes", std::string(63, 'y')},
      {"an empty control", {900, 220}, true, "Notes", ""},
      {"Vestrel's own edit", {500, 30}, false, "", ""},
      {"Vestrel's own caption", {500, 5}, false, "", ""},
      {"nothing", {500, 500}, false, "", ""},
  };
  for (const auto& c : cases) {
    const TPickedWindow picked = PickWindowAt(windows, c.point);
    EXPECT_EQ(IsPickable(picked), c.pickable) << c.name;
    EXPECT_EQ(picked.Title, c.title) << c.name;
    EXPECT_EQ(picked.Start, c.start) << c.name;
  }
  EXPECT_EQ(PickWindowAt(windows, {100, 100}).TopLevel, report->TopLevel);
  EXPECT_EQ(PickWindowAt(windows, {100, 100}).Control, report->ReportControl);
  EXPECT_TRUE(PickWindowAt(windows, {500, 30}).Own);
  EXPECT_EQ(PickWindowAt(windows, {500, 500}).TopLevel, 0u);
}

TEST_F(PickWindowAtPoint, AsksOnlyTheControlAndThatWithAShortLimit) {
  windows.ClearLogs();
  PickWindowAt(windows, {100, 100});
  ASSERT_EQ(windows.SentMessages().size(), 2u);
  for (const auto& sent : windows.SentMessages()) {
    EXPECT_EQ(sent.Wnd, report->ReportControl);
    EXPECT_EQ(sent.TimeoutMs, kPickAnswerTimeoutMs);
  }
  // Nothing is asked of Vestrel's own windows, nor of a caption.
  windows.ClearLogs();
  PickWindowAt(windows, {500, 30});
  PickWindowAt(windows, {100, 10});
  EXPECT_TRUE(windows.SentMessages().empty());
  // A control that reports a huge length is read no further than its first line needs.
  windows.SetReportedTextLength(report->ReportControl, intptr_t{1} << 40);
  EXPECT_EQ(PickWindowAt(windows, {100, 100}).Start, "Сведения об исключении");
  EXPECT_LT(windows.LargestScratchRequest(), size_t{4096});
}

TEST_F(PickWindowAtPoint, AControlThatRefusesOrHangsGivesTheTitleAlone) {
  windows.SetRefusing(report->ReportControl, true);
  TPickedWindow picked = PickWindowAt(windows, {100, 100});
  EXPECT_TRUE(IsPickable(picked));
  EXPECT_EQ(picked.Title, "Содержимое отчёта об ошибке");
  EXPECT_EQ(picked.Start, "");
  EXPECT_TRUE(picked.Refused);
  windows.SetRefusing(report->ReportControl, false);
  windows.SetAnswering(report->ReportControl, false);
  picked = PickWindowAt(windows, {100, 100});
  EXPECT_EQ(picked.Start, "");
  EXPECT_FALSE(picked.Refused);
}

TEST_F(PickWindowAtPoint, TheStatusLineNamesTheWindowAndTheControlsFirstWords) {
  EXPECT_EQ(HoverText(PickWindowAt(windows, {100, 100})),
            "Содержимое отчёта об ошибке: Сведения об исключении");
  EXPECT_EQ(HoverText(PickWindowAt(windows, {100, 10})), "Содержимое отчёта об ошибке");
  EXPECT_EQ(HoverText(PickWindowAt(windows, {500, 30})), "");
  EXPECT_EQ(HoverText(PickWindowAt(windows, {500, 500})), "");
  // A window without a title is named by its handle.
  windows.SetText(editor, "");
  EXPECT_EQ(HoverText(PickWindowAt(windows, {900, 220})), "Window " + FormatWndHandle(editor));
  EXPECT_EQ(PickedNoReportNotice("Notes", "xyz"),
            "No report text in \"Notes\" begins with \"xyz\": drop the finder on the report text "
            "itself.");
}

}  // namespace
}  // namespace vestrel
