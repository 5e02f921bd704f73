// The finder's drop as the main form handles it: the search texts filled from the picked
// window, then Find Report with them; and the restart as administrator that a refusal offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Vestrel1.h"
#include "app/report_locator.h"
#include "app/simulated_form_view.h"
#include "app/simulated_report.h"
#include "app/simulated_screen.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

const std::string kTitle = "Содержимое отчёта об ошибке";
const std::string kStart = "Сведения об исключении";

struct PickFormFixture : ::testing::Test {
  TSimulatedWindowSystem windows;
  TSimulatedScreen screen{1024, 768, TSimulatedScreen::TaskBar::Bottom};
  TSimulatedFormView view;
  TForm3 form{view, windows, screen, [] {}};
  std::shared_ptr<TSimulatedReport> report;
  HWnd editor = 0;

  void SetUp() override {
    form.FormCreate();
    report = AddReportDialog(windows, {kStart + "\r\nКод: 0xc0000005", "Стр. 2"}, kTitle);
    report->PlaceAt(windows, 0, 0);
    editor = windows.AddWindow(0, "Notepad", "Notes");
    windows.SetBounds(editor, Rect(400, 0, 800, 300));
    windows.SetBounds(windows.AddWindow(editor, "Edit", "hello\r\nworld"), Rect(410, 20, 790, 290));
    const HWnd own = windows.AddWindow(0, "VestrelMainWindow", "Vestrel");
    windows.SetProcessId(own, TSimulatedWindowSystem::kOwnProcess);
    windows.SetBounds(own, Rect(0, 400, 400, 700));
    view.Log.clear();
  }

  void Drop(TPoint point) { form.PickReport(PickWindowAt(windows, point)); }
};

using PickReportForm = PickFormFixture;

TEST_F(PickReportForm, ADropOnTheReportTextFillsBothTextsAndFindsTheReport) {
  Drop({100, 100});
  EXPECT_EQ(view.State.RepEdit, kTitle);
  EXPECT_EQ(view.State.RepStartEdit, kStart);
  EXPECT_EQ(view.State.TopLevEdit, FormatWndHandle(report->TopLevel));
  EXPECT_EQ(view.State.StaticWndEdit, FormatWndHandle(report->ReportControl));
  EXPECT_EQ(view.State.ScrollerEdit, FormatWndHandle(report->ScrollBar));
  EXPECT_TRUE(view.State.GrabBtnEnabled);
  EXPECT_EQ(view.State.Status, "Found the report window, its report text and its scroll bar.");
  // The same search as a typed one: the texts first, then Find Report's reset and search.
  ASSERT_GE(view.Log.size(), 3u);
  EXPECT_EQ(view.Log[0], "RepEdit=" + kTitle);
  EXPECT_EQ(view.Log[1], "RepStartEdit=" + kStart);
  EXPECT_EQ(view.Log[2], "GrabBtn off");

  form.GrabBtnClick();
  EXPECT_EQ(form.GrabbedText(), kStart + "\r\nКод: 0xc0000005\r\nСтр. 2\r\n");
}

TEST_F(PickReportForm, ADropWhereNoReportTextBeginsWithTheStartSaysWhereToDropIt) {
  // On the report window's caption: the start text stays as typed, and the report does not
  // begin with it.
  view.State.RepStartEdit = "Exception Information";
  Drop({100, 10});
  EXPECT_EQ(view.State.RepEdit, kTitle);
  EXPECT_EQ(view.State.RepStartEdit, "Exception Information");
  EXPECT_EQ(view.State.StaticWndEdit, "-");
  EXPECT_EQ(view.State.ScrollerEdit, "-");
  EXPECT_FALSE(view.State.GrabBtnEnabled);
  EXPECT_EQ(view.State.Status, "No report text in \"" + kTitle +
                                   "\" begins with \"Exception Information\": drop the finder "
                                   "on the report text itself.");

  // On a window that is no report at all.
  Drop({500, 100});
  EXPECT_EQ(view.State.RepEdit, "Notes");
  EXPECT_EQ(view.State.RepStartEdit, "hello");
  EXPECT_EQ(view.State.StaticWndEdit, "-");
  EXPECT_EQ(view.State.Status,
            "No report text in \"Notes\" begins with \"hello\": drop the finder on the report "
            "text itself.");
  EXPECT_EQ(view.State.StatusAction, TStatusAction::None);
}

TEST_F(PickReportForm, ADropOnVestrelItselfOrOnNothingChangesNothing) {
  Drop({100, 100});
  view.State.Status = "earlier notice";
  view.Log.clear();
  Drop({100, 500});  // Vestrel's window
  Drop({900, 700});  // no window
  EXPECT_TRUE(view.Log.empty());
  EXPECT_EQ(view.State.RepEdit, kTitle);
  EXPECT_TRUE(view.State.GrabBtnEnabled);
  EXPECT_EQ(view.State.Status, "earlier notice");
}

TEST_F(PickReportForm, ADropOnAReportThatRefusesOffersTheRestartInstead) {
  for (HWnd wnd : {report->TopLevel, report->Panel, report->ReportControl, report->ScrollBar})
    windows.SetRefusing(wnd, true);
  Drop({100, 100});
  EXPECT_EQ(view.State.RepEdit, kTitle);
  EXPECT_EQ(view.State.StaticWndEdit, "-");
  EXPECT_EQ(view.State.Status, kRefusedNotice);
  EXPECT_EQ(view.State.StatusAction, TStatusAction::RestartAsAdministrator);
}

TEST_F(PickReportForm, RestartAsAdministratorStartsWithTheTwoTextsAndClosesOnlyOnceStarted) {
  std::vector<std::string> asked;
  TRestartResult answer;
  form.SetElevatedRestarter([&](const std::string& title, const std::string& start) {
    asked = {title, start};
    return answer;
  });
  view.State.RepEdit = kTitle;
  view.State.RepStartEdit = kStart;

  // The user refuses the elevation prompt: nothing changes.
  answer.Outcome = TRestartOutcome::Declined;
  form.StatusLinkClick(TStatusAction::RestartAsAdministrator);
  EXPECT_EQ(asked, (std::vector<std::string>{kTitle, kStart}));
  EXPECT_TRUE(view.Log.empty());

  // The system could not: it says so, and offers it again.
  answer = {TRestartOutcome::Failed, "The file was not found."};
  form.StatusLinkClick(TStatusAction::RestartAsAdministrator);
  EXPECT_FALSE(view.Closed);
  EXPECT_EQ(view.State.Status, "Vestrel could not start as administrator: The file was not found.");
  EXPECT_EQ(view.State.StatusAction, TStatusAction::RestartAsAdministrator);

  // Other links do not restart.
  asked.clear();
  form.StatusLinkClick(TStatusAction::None);
  EXPECT_TRUE(asked.empty());

  answer = {TRestartOutcome::Started, ""};
  form.StatusLinkClick(TStatusAction::RestartAsAdministrator);
  EXPECT_TRUE(view.Closed);
}

}  // namespace
}  // namespace vestrel
