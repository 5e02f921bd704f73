// The form's Save command: the dialog asked in the right folder with the Grab's name, and what
// the form does with its answer and the write's outcome. Natively only: it sets the simulated
// user folders and local time.
#include <gtest/gtest.h>

#include <string>

#include "app/Vestrel1.h"
#include "app/simulated_form_view.h"
#include "app/simulated_report.h"
#include "app/simulated_screen.h"
#include "platform/local_time.h"
#include "platform/simulated_window_system.h"
#include "platform/user_folders.h"
#include "settings/settings_file.h"
#include "support/scratch_folder.h"

namespace vestrel {
namespace {

using testing::FileBytes;
using testing::TScratchFolder;

struct SaveCommand : ::testing::Test {
  TScratchFolder app_data;
  TScratchFolder documents;
  TScratchFolder reports;
  TSimulatedWindowSystem windows;
  TSimulatedScreen screen{1024, 768, TSimulatedScreen::TaskBar::Bottom};
  TSimulatedFormView view;
  TSettingsKeeper settings{SettingsFilePath(app_data.Path().string())};
  TForm3 form{view, windows, screen, [] {}};
  std::shared_ptr<TSimulatedReport> report;

  void SetUp() override {
    simulated_folders::Set(app_data.Path().string(), documents.Path().string());
    simulated_clock::SetLocalTime({2026, 12, 17, 9, 5, 7});
    form.UseSettings(settings);
    form.FormCreate();
    report = AddReportDialog(windows, {"Exception Information", "page 2"});
    form.Button1Click();
    form.GrabBtnClick();
    ASSERT_TRUE(view.State.CopyBtnEnabled);
    view.Log.clear();
  }
  void TearDown() override { simulated_folders::Set("", ""); }
};

TEST_F(SaveCommand, SavesTheGrabbedTextAndRemembersTheFolder) {
  const std::string path = reports.File("error-report-2026-12-17-090507.txt");
  view.SaveAnswer = path;
  form.SaveBtnClick();
  // The first time in Documents, with the name of the Grab's time.
  ASSERT_FALSE(view.Log.empty());
  EXPECT_EQ(view.Log.front(),
            "SaveDialog " + documents.Path().string() + " error-report-2026-12-17-090507.txt");
  EXPECT_EQ(FileBytes(path), "\xEF\xBB\xBF" + form.GrabbedText());
  EXPECT_EQ(view.State.Status, "Saved to " + path + ".");

  // The next time (and the next run) in the folder last saved to.
  view.Log.clear();
  view.SaveAnswer.reset();
  form.SaveBtnClick();
  EXPECT_EQ(view.Log.front(),
            "SaveDialog " + reports.Path().string() + " error-report-2026-12-17-090507.txt");
  EXPECT_EQ(ReadSettingsFile(settings.Path()).Settings.SaveFolder, reports.Path().string());
}

// Undo gives back the earlier text with its own time: Save names the file by that Grab.
TEST_F(SaveCommand, AfterUndoTheFileIsNamedByTheEarlierGrab) {
  simulated_clock::SetLocalTime({2026, 12, 17, 9, 6, 0});
  form.GrabBtnClick();  // the report stands at its end: a partial text, Undo offered
  ASSERT_EQ(view.State.StatusAction, TStatusAction::Undo);
  form.SaveBtnClick();
  EXPECT_EQ(view.Log.back(),
            "SaveDialog " + documents.Path().string() + " error-report-2026-12-17-090600.txt");
  form.UndoKey();
  form.SaveBtnClick();
  EXPECT_EQ(view.Log.back(),
            "SaveDialog " + documents.Path().string() + " error-report-2026-12-17-090507.txt");
}

TEST_F(SaveCommand, CancelChangesNothingAndAFailureSaysWhyKeepingTheText) {
  const std::string status = view.State.Status;
  view.SaveAnswer.reset();
  form.SaveBtnClick();
  EXPECT_EQ(view.State.Status, status);
  EXPECT_TRUE(reports.Names().empty());

  const std::string memo = view.State.Memo1;
  const std::string path = reports.File("missing/report.txt");
  view.SaveAnswer = path;
  form.SaveBtnClick();
  EXPECT_EQ(view.State.Status.rfind("Could not save " + path + ": ", 0), 0u) << view.State.Status;
  EXPECT_EQ(view.State.Memo1, memo);
  EXPECT_TRUE(view.State.CopyBtnEnabled);
  EXPECT_FALSE(ReadSettingsFile(settings.Path()).Settings.SaveFolder);
}

}  // namespace
}  // namespace vestrel
