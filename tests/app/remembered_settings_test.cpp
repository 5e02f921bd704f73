// The main form with settings kept between runs: the search texts of the last search that found
// a report window and the window's place come back at the next start, a file that could not be
// used is named in the status line, and "Defaults" gives the design texts back.
#include <gtest/gtest.h>

#include <string>

#include "app/Vestrel1.h"
#include "app/simulated_form_view.h"
#include "app/simulated_report.h"
#include "app/simulated_screen.h"
#include "platform/simulated_window_system.h"
#include "settings/settings_file.h"
#include "support/scratch_folder.h"

namespace vestrel {
namespace {

using TaskBar = TSimulatedScreen::TaskBar;

// One run of the program: a form over a simulated window and the settings file in app_data.
struct TRun {
  TRun(const std::string& settings_path, TSimulatedWindowSystem& windows,
       const TSimulatedScreen& screen)
      : settings(settings_path), form(view, windows, screen, [] {}) {
    form.UseSettings(settings);
    form.FormCreate();
  }
  TSimulatedFormView view;
  TSettingsKeeper settings;
  TForm3 form;
};

struct RememberedSettings : ::testing::Test {
  testing::TScratchFolder app_data;
  const std::string path = SettingsFilePath(app_data.Path().string());
  TSimulatedWindowSystem windows;
  TSimulatedScreen screen{1024, 768, TaskBar::Bottom};
};

TEST_F(RememberedSettings, TheTextsOfTheLastSearchThatFoundAReportComeBack) {
  {
    TRun first(path, windows, screen);
    EXPECT_EQ(first.view.State.RepEdit, kDefaultReportTitle);  // nothing remembered yet
    EXPECT_EQ(first.view.State.Status, "");
    auto report = AddReportDialog(windows, {"Rapport: page 1"}, "Contenu du rapport");
    first.view.State.RepEdit = "Contenu";
    first.view.State.RepStartEdit = "Rapport:";
    first.form.Button1Click();
    ASSERT_EQ(first.form.Search().TopLevelWnd, report->TopLevel);
    // A search that finds no report window is not remembered.
    first.view.State.RepEdit = "No such window";
    first.form.Button1Click();
    first.view.Bounds = TRect{100, 50, 700, 650};
    first.form.FormClose();
  }
  TRun second(path, windows, screen);
  EXPECT_EQ(second.view.State.RepEdit, "Contenu");
  EXPECT_EQ(second.view.State.RepStartEdit, "Rapport:");
  EXPECT_EQ(second.view.Bounds.Left, 100);
  EXPECT_EQ(second.view.Bounds.Bottom, 650);
  EXPECT_EQ(second.view.State.Status, "");
  second.form.Button1Click();
  EXPECT_TRUE(second.view.State.GrabBtnEnabled) << "finds the report at once";

  second.form.DefaultsLinkClick();
  EXPECT_EQ(second.view.State.RepEdit, kDefaultReportTitle);
  EXPECT_EQ(second.view.State.RepStartEdit, kDefaultReportStart);
}

TEST_F(RememberedSettings, APlaceOffEveryMonitorIsBroughtBackWhole) {
  {
    TRun first(path, windows, screen);
    first.view.Bounds = TRect{1500, 900, 2060, 1585};  // on a monitor that is gone
    first.form.FormClose();
  }
  TRun second(path, windows, screen);
  EXPECT_EQ(second.view.Bounds.Left, 1024 - 560);
  EXPECT_EQ(second.view.Bounds.Top, 738 - 685);
  EXPECT_EQ(second.view.Bounds.Width(), 560);
  EXPECT_EQ(second.view.Bounds.Height(), 685);
}

TEST_F(RememberedSettings, AFileThatCannotBeUsedGivesTheDefaultsAndIsNamed) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testing::PutFile(path, "ReportTitle=Kept\r\nReportStart=\x01\r\nWindowLeft=99999999\r\n");
  TRun run(path, windows, screen);
  EXPECT_EQ(run.view.State.RepEdit, "Kept");
  EXPECT_EQ(run.view.State.RepStartEdit, kDefaultReportStart);
  EXPECT_EQ(run.view.Bounds.Left, 232) << "centred as without a file";
  EXPECT_NE(run.view.State.Status.find("Could not use ReportStart, WindowLeft in the settings "
                                       "file " +
                                       path),
            std::string::npos)
      << run.view.State.Status;
  // The window is placed last, as without settings.
  EXPECT_EQ(run.view.Log.back(), "bounds");
}

TEST_F(RememberedSettings, DefaultsWaitsForARunningHarvest) {
  TRun run(path, windows, screen);
  auto report = AddReportDialog(windows, {"Exception Information", "page 2"});
  run.form.Capture().SetHarvestStarter([](std::shared_ptr<THarvestRun>) {});
  run.form.Button1Click();
  run.form.GrabBtnClick();
  ASSERT_TRUE(run.form.Harvesting());
  run.view.State.RepEdit = "typed";
  run.form.DefaultsLinkClick();
  EXPECT_EQ(run.view.State.RepEdit, "typed");
  run.form.CancelKey();
}

}  // namespace
}  // namespace vestrel
