// The settings file in its folder: read with its bound, written whole, and the run's keeper:
// written when a value changes, never over a file it could not read, and what it says of a
// file it could not use whole.
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/settings_keeper.h"
#include "support/scratch_folder.h"

namespace vestrel {
namespace {

using testing::FileBytes;
using testing::PutFile;
using testing::TScratchFolder;

TEST(SettingsFile, LivesInItsOwnFolderWhichTheFirstWriteMakes) {
  TScratchFolder app_data;
  const std::string path = SettingsFilePath(app_data.Path().string());
  EXPECT_EQ(path, JoinPath(JoinPath(app_data.Path().string(), "Vestrel"), "settings.ini"));
  EXPECT_EQ(SettingsFilePath(""), "");
  EXPECT_EQ(ReadSettingsFile(path).State, TSettingsState::Missing);

  TSettings settings;
  settings.ReportTitle = "Title";
  settings.WindowBounds = TRect{1, 2, 3, 4};
  ASSERT_TRUE(WriteSettingsFile(path, settings).Written);
  EXPECT_EQ(app_data.Names(), std::set<std::string>{"Vestrel"});
  const TSettingsRead read = ReadSettingsFile(path);
  EXPECT_EQ(read.State, TSettingsState::Read);
  EXPECT_TRUE(read.Settings == settings);
}

TEST(SettingsFile, AHugeFileIsNotReadAndAnUnreadableOneSaysWhy) {
  TScratchFolder folder;
  const std::string huge = folder.File("huge.ini");
  PutFile(huge, "ReportTitle=x\r\n" + std::string(kMaxSettingsFileBytes, '#'));
  TSettingsRead read = ReadSettingsFile(huge);
  EXPECT_EQ(read.State, TSettingsState::Damaged);
  EXPECT_FALSE(read.Settings.ReportTitle);
  EXPECT_EQ(read.Problems, std::vector<std::string>{kTooLargeProblem});

  // A folder where the file should be: the system refuses to read it.
  read = ReadSettingsFile(folder.Path().string());
  EXPECT_EQ(read.State, TSettingsState::Unreadable);
  ASSERT_EQ(read.Problems.size(), 1u);
  EXPECT_FALSE(read.Problems[0].empty());
}

class SettingsKeeper : public ::testing::Test {
 protected:
  TScratchFolder app_data;
  const std::string path = SettingsFilePath(app_data.Path().string());
};

TEST_F(SettingsKeeper, WritesWhenAValueChangesAndOnlyThen) {
  TSettingsKeeper keeper(path);
  EXPECT_EQ(keeper.Load(), "");
  keeper.RememberSearch("Title", "Start");
  ASSERT_EQ(ReadSettingsFile(path).Settings.ReportTitle, "Title");
  // The same values again: the file is not touched (a person's edit of it meanwhile stays).
  PutFile(path, "ReportTitle=Edited\r\n");
  keeper.RememberSearch("Title", "Start");
  EXPECT_EQ(FileBytes(path), "ReportTitle=Edited\r\n");
  keeper.RememberWindowBounds(TRect{10, 20, 570, 705});
  keeper.RememberSaveFolder("D:\\Reports");

  TSettingsKeeper next_run(path);
  EXPECT_EQ(next_run.Load(), "");
  TSettings expected;
  expected.ReportTitle = "Title";
  expected.ReportStart = "Start";
  expected.WindowBounds = TRect{10, 20, 570, 705};
  expected.SaveFolder = "D:\\Reports";
  EXPECT_TRUE(next_run.Settings() == expected);
}

TEST_F(SettingsKeeper, ADamagedFileIsNamedAtTheStartAndWrittenAnewAtTheNextChange) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  PutFile(path, "ReportTitle=Kept\r\nWindowWidth=-5\r\n");
  TSettingsKeeper keeper(path);
  EXPECT_EQ(keeper.Load(), "Could not use WindowWidth in the settings file " + path +
                               ": defaults in their place; the file is written anew at the "
                               "next change.");
  EXPECT_EQ(keeper.Settings().ReportTitle, "Kept");
  keeper.RememberSaveFolder("D:\\Reports");
  const TSettingsRead read = ReadSettingsFile(path);
  EXPECT_EQ(read.State, TSettingsState::Read);
  EXPECT_EQ(read.Settings.ReportTitle, "Kept");
  EXPECT_EQ(read.Settings.SaveFolder, "D:\\Reports");
}

TEST_F(SettingsKeeper, AFileItCouldNotReadIsLeftAloneAndSaidSo) {
  // A folder in the file's place cannot be read (nor would a write succeed: it must not try).
  std::filesystem::create_directories(path);
  TSettingsKeeper keeper(path);
  const std::string notice = keeper.Load();
  EXPECT_EQ(notice.rfind("Could not read the settings file " + path + ": ", 0), 0u) << notice;
  EXPECT_NE(notice.find("Vestrel starts with its defaults and leaves that file alone."),
            std::string::npos);
  EXPECT_FALSE(keeper.Writable());
  keeper.RememberSearch("Title", "Start");
  EXPECT_EQ(keeper.Settings().ReportTitle, "Title");  // kept for the run
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_TRUE(std::filesystem::is_empty(path));
}

TEST_F(SettingsKeeper, AWriteThatFailsLeavesTheEarlierFileAndSaysWhy) {
  TSettingsKeeper keeper(path);
  keeper.Load();
  keeper.RememberSearch("Title", "Start");
  const std::string earlier = FileBytes(path);
  // A file where the folder would be: no folder can be made there.
  TSettingsKeeper blocked(JoinPath(path, "settings.ini"));
  EXPECT_EQ(blocked.Load(), "");
  blocked.RememberSearch("Other", "Start");
  EXPECT_FALSE(blocked.LastWriteError().empty());
  EXPECT_EQ(FileBytes(path), earlier);
}

}  // namespace
}  // namespace vestrel
