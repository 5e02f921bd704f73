#include "app/Vestrel1.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_form_layout.h"
#include "app/simulated_form_view.h"
#include "app/simulated_report.h"
#include "app/simulated_screen.h"
#include "platform/application.h"
#include "platform/exceptions.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

using TaskBar = TSimulatedScreen::TaskBar;

// One row of the state table: Grab, Copy, the three handle edits and the memo.
struct ShownState {
  bool Grab;
  bool Copy;
  std::string TopLev, StaticWnd, Scroller, Memo;
};

void ExpectShown(const TSimulatedFormView& view, const ShownState& expected, const char* when) {
  EXPECT_EQ(view.State.GrabBtnEnabled, expected.Grab) << when;
  EXPECT_EQ(view.State.CopyBtnEnabled, expected.Copy) << when;
  EXPECT_EQ(view.State.TopLevEdit, expected.TopLev) << when;
  EXPECT_EQ(view.State.StaticWndEdit, expected.StaticWnd) << when;
  EXPECT_EQ(view.State.ScrollerEdit, expected.Scroller) << when;
  EXPECT_EQ(view.State.Memo1, expected.Memo) << when;
}

const ShownState kAfterStart{false, false, "-", "-", "-", ""};

struct FormFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TSimulatedScreen screen{1024, 768, TaskBar::Bottom};
  TSimulatedFormView view;
  int test_threads = 0;
  TForm3 form{view, windows, screen, [this] { ++test_threads; }};

  void SetUp() override {
    // Whatever the controls showed before, creation starts from the "after start" row.
    view.State.Memo1 = "design text";
    view.State.GrabBtnEnabled = true;
    form.FormCreate();
    view.Log.clear();
  }
};

using MainForm = FormFixture;

TEST(MainFormCreate, FitsAndCentresTheWindowOnEachScreen) {
  struct Case {
    const char* name;
    TSimulatedScreen screen;
    TRect bounds;
  } cases[] = {
      // Height: the smaller of 685 and the full-screen client height plus the caption.
      {"1024 x 768, task bar at the bottom", {1024, 768, TaskBar::Bottom}, {232, 41, 792, 726}},
      {"800 x 600, task bar at the bottom", {800, 600, TaskBar::Bottom}, {120, 15, 680, 585}},
      {"800 x 600, task bar at the top", {800, 600, TaskBar::Top}, {120, 0, 680, 600}},
      {"800 x 600, task bar on the left", {800, 600, TaskBar::Left}, {120, 0, 680, 600}},
      {"1024 x 768, no work area", {1024, 768, TaskBar::None}, {232, 41, 792, 726}},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem windows;
    TSimulatedFormView view;
    TForm3 form(view, windows, c.screen, [] {});
    form.FormCreate();
    EXPECT_EQ(view.Bounds.Left, c.bounds.Left) << c.name;
    EXPECT_EQ(view.Bounds.Top, c.bounds.Top) << c.name;
    EXPECT_EQ(view.Bounds.Right, c.bounds.Right) << c.name;
    EXPECT_EQ(view.Bounds.Bottom, c.bounds.Bottom) << c.name;
    ExpectShown(view, kAfterStart, c.name);
    // One move-and-size, after the reset.
    EXPECT_EQ(view.Log.back(), "bounds") << c.name;
  }
}

TEST(MainFormCreate, AvailableSizeFollowsTheWorkArea) {
  TSimulatedWindowSystem windows;
  TSimulatedFormView view;
  const TSimulatedScreen bottom(1024, 768, TaskBar::Bottom), top(1024, 768, TaskBar::Top);
  EXPECT_EQ(TForm3(view, windows, bottom, [] {}).GetAvailScreenSize().Y, 738);
  EXPECT_EQ(TForm3(view, windows, top, [] {}).GetAvailScreenSize().Y, 768);
}

TEST(MainFormCreate, WindowSmallerThanTheScreenKeepsItsSize) {
  TSimulatedWindowSystem windows;
  TSimulatedFormView view;
  view.Bounds = TRect{10, 10, 410, 310};
  TSimulatedScreen screen(800, 600, TaskBar::Bottom);
  TForm3 form(view, windows, screen, [] {});
  form.FormCreate();
  EXPECT_EQ(view.Bounds.Width(), 400);
  EXPECT_EQ(view.Bounds.Height(), 300);
  EXPECT_EQ(view.Bounds.Left, 200);
  EXPECT_EQ(view.Bounds.Top, 150);
}

TEST_F(MainForm, ResetFoundGoesInItsOrderAndKeepsTheGrabbedText) {
  auto report = AddReportDialog(windows, {"Exception Information", "page 2"});
  form.Button1Click();
  form.GrabBtnClick();
  ASSERT_EQ(form.GrabbedText(), "Exception Information\r\npage 2\r\n");
  view.Log.clear();

  form.ResetFound();
  const std::vector<std::string> order{"GrabBtn off",    "TopLevEdit=-", "StaticWndEdit=-",
                                       "ScrollerEdit=-", "Memo1=",       "CopyBtn off"};
  EXPECT_EQ(view.Log, order);
  EXPECT_EQ(form.GrabbedText(), "Exception Information\r\npage 2\r\n");
  EXPECT_EQ(form.Search().TopLevelWnd, report->TopLevel) << "the search state stays";
}

TEST_F(MainForm, StateTableHoldsAfterEveryCommand) {
  ExpectShown(view, kAfterStart, "after start");

  auto report = AddReportDialog(windows, {"Exception Information\r\nline 2", "line 3"});
  form.Button1Click();
  const std::string top = FormatWndHandle(report->TopLevel);
  const std::string control = FormatWndHandle(report->ReportControl);
  const std::string scroller = FormatWndHandle(report->ScrollBar);
  ExpectShown(view, {true, false, top, control, scroller, ""}, "all three found");

  form.GrabBtnClick();
  const std::string text = "Exception Information\r\nline 2\r\nline 3\r\n";
  ExpectShown(view, {true, true, top, control, scroller, text}, "after a completed Grab");

  form.CopyBtnClick();
  EXPECT_EQ(TClipboard(windows.Clipboard()).AsText(), text);
  ExpectShown(view, {true, true, top, control, scroller, text}, "after Copy");

  // Find Report while a harvest is shown, the report scrolled back to its top and the scroll
  // bar gone: a partial result.
  report->Shown = 0;
  windows.SetText(report->ReportControl, report->Pages[0]);
  windows.RemoveWindow(report->ScrollBar);
  form.Button1Click();
  ExpectShown(view, {false, false, top, control, "-", ""}, "scroll bar missing");
  EXPECT_EQ(form.GrabbedText(), text);

  // The report control gone too: the scroll bar of another panel is not shown alone.
  windows.RemoveWindow(report->ReportControl);
  windows.AddWindow(report->TopLevel, "ScrollBar", "");
  form.Button1Click();
  ExpectShown(view, {false, false, top, "-", "-", ""}, "report control missing");

  // A title that no window has.
  view.State.RepEdit = "No window has this title";
  form.Button1Click();
  ExpectShown(view, kAfterStart, "report window missing");
}

TEST_F(MainForm, FindReportEmptiesTheMemoAndDisablesCopyEvenWhenTheSearchFails) {
  auto report = AddReportDialog(windows, {"Exception Information"});
  form.Button1Click();
  form.GrabBtnClick();
  ASSERT_TRUE(view.State.CopyBtnEnabled);
  windows.RemoveWindow(report->TopLevel);
  form.Button1Click();
  ExpectShown(view, kAfterStart, "after a failed search");
}

TEST_F(MainForm, GrabTwiceWithoutScrollingBackGivesTheLastPage) {
  auto report = AddReportDialog(windows, {"Exception Information", "page 2", "page 3"});
  form.Button1Click();
  form.GrabBtnClick();
  form.GrabBtnClick();
  EXPECT_EQ(form.GrabbedText(), "page 3\r\n");
  EXPECT_EQ(view.State.Memo1, "page 3\r\n");
  EXPECT_TRUE(view.State.GrabBtnEnabled);
}

TEST_F(MainForm, SearchTextsAreTakenAtEachFindReport) {
  auto report =
      AddReportDialog(windows, {"Informations sur l'exception"}, "Contenu du rapport d'erreur");
  form.Button1Click();
  EXPECT_EQ(view.State.TopLevEdit, "-");
  view.State.RepEdit = "Contenu du rapport";
  view.State.RepStartEdit = "Informations";
  form.Button1Click();
  EXPECT_EQ(view.State.TopLevEdit, FormatWndHandle(report->TopLevel));
  EXPECT_TRUE(view.State.GrabBtnEnabled);
}

TEST_F(MainForm, TestItStartsTheTestThreadAndChangesNothingShown) {
  form.Label8Click();
  EXPECT_EQ(test_threads, 1);
  EXPECT_TRUE(view.Log.empty());
}

TEST_F(MainForm, FailingCommandIsShownByTheDefaultHandlingAndChangesNothing) {
  auto report = AddReportDialog(windows, {"Exception Information"});
  form.Button1Click();
  form.GrabBtnClick();
  const auto before = view.State;

  TForm3 failing(view, windows, screen, [] { throw Exception("Cannot create thread"); });
  std::vector<std::string> shown;
  SetExceptionDisplay([&](const std::exception& error) { shown.push_back(error.what()); });
  HandleEvent([&] { failing.Label8Click(); });
  SetExceptionDisplay(nullptr);
  EXPECT_EQ(shown, std::vector<std::string>{"Cannot create thread"});
  EXPECT_EQ(view.State.Memo1, before.Memo1);
  EXPECT_EQ(view.State.CopyBtnEnabled, before.CopyBtnEnabled);
}

// Grab on a harvest the test steps, as the window's worker would, between other clicks.
TEST_F(MainForm, ClicksDuringAHarvestRunNothingThenOrAfterwards) {
  std::shared_ptr<THarvestRun> run;
  form.Capture().SetHarvestStarter([&](std::shared_ptr<THarvestRun> started) { run = started; });
  form.Capture().SetDoubleClickMs(60000);  // all of this test is a double click's time
  auto report = AddReportDialog(windows, {"Exception Information", "page 2", "page 3"});
  form.Button1Click();
  TClipboard(windows.Clipboard()).SetAsText("held by the user");
  windows.ClearLogs();

  form.GrabBtnClick();
  ASSERT_TRUE(run);
  EXPECT_TRUE(view.State.Harvesting);
  const auto started = run;
  while (run->Step()) {
    // The second click of a double click on Grab, and every other command: nothing runs.
    form.GrabBtnClick();
    form.Button1Click();
    form.CopyBtnClick();
    form.Label8Click();
    EXPECT_EQ(run, started);
  }
  form.Capture().FinishHarvest();

  const std::string text = "Exception Information\r\npage 2\r\npage 3\r\n";
  EXPECT_EQ(form.GrabbedText(), text);
  EXPECT_EQ(view.State.Memo1, text);
  EXPECT_EQ(windows.CountSent(kWmKeyDown), 4) << "one harvest: three pages and the last read";
  EXPECT_EQ(TClipboard(windows.Clipboard()).AsText(), "held by the user");
  EXPECT_EQ(test_threads, 0);
  EXPECT_EQ(view.State.TopLevEdit, FormatWndHandle(report->TopLevel));
  EXPECT_FALSE(view.State.Harvesting);
  EXPECT_TRUE(view.State.GrabBtnEnabled);
  EXPECT_TRUE(view.State.CopyBtnEnabled);
  EXPECT_FALSE(form.Harvesting());
}

// The status line's link runs what its notice offers; Ctrl+Z undoes as the Undo link does.
TEST_F(MainForm, TheStatusLinkRunsTheActionItsNoticeOffers) {
  auto report = AddReportDialog(windows, {"Exception Information", "page 2", "page 3"});
  const std::string whole = "Exception Information\r\npage 2\r\npage 3\r\n";
  form.Button1Click();
  form.GrabBtnClick();
  form.GrabBtnClick();  // the report at its end: its last page
  ASSERT_EQ(view.State.StatusAction, TStatusAction::Undo);
  form.StatusLinkClick(TStatusAction::None);
  form.StatusLinkClick(TStatusAction::RestartAsAdministrator);
  EXPECT_EQ(form.GrabbedText(), "page 3\r\n") << "nothing offered, nothing done";
  form.StatusLinkClick(view.State.StatusAction);
  EXPECT_EQ(form.GrabbedText(), whole);
  EXPECT_EQ(view.State.Memo1, whole);

  form.GrabBtnClick();
  form.UndoKey();
  EXPECT_EQ(form.GrabbedText(), whole);

  // A new start, the report left at its end after Find Report: the link scrolls it to the top
  // and grabs.
  TSimulatedFormView fresh_view;
  TForm3 fresh(fresh_view, windows, screen, [] {});
  fresh.FormCreate();
  report->Shown = 0;
  windows.SetText(report->ReportControl, report->Pages[0]);
  fresh.Button1Click();
  report->Shown = 2;
  windows.SetText(report->ReportControl, report->Pages[2]);
  fresh.GrabBtnClick();
  ASSERT_EQ(fresh.GrabbedText(), "page 3\r\n");
  ASSERT_EQ(fresh_view.State.StatusAction, TStatusAction::ScrollToTopAndGrab);
  fresh.StatusLinkClick(fresh_view.State.StatusAction);
  EXPECT_EQ(fresh.GrabbedText(), whole);
  EXPECT_EQ(report->Shown, 2u);
}

}  // namespace
}  // namespace vestrel
