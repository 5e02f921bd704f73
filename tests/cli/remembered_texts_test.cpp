// The search texts a grab takes from the user's settings file, and what it says of a file it
// cannot use whole.
#include "cli/remembered_texts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/user_folders.h"
#include "settings/settings_file.h"
#include "support/scratch_folder.h"

namespace vestrel {
namespace {

TEST(RememberedSearchTexts, AreTheSettingsFilesTextsAndNoneWithoutAFile) {
  testing::TScratchFolder app_data;
  simulated_folders::Set(app_data.Path().string(), app_data.Path().string());
  TRememberedTexts texts = RememberedSearchTexts();
  EXPECT_FALSE(texts.Title);
  EXPECT_FALSE(texts.Start);
  EXPECT_EQ(texts.Notice, "");

  TSettings settings;
  settings.ReportTitle = "Contenu du rapport d'erreur";
  settings.ReportStart = "Informations sur l'exception";
  const std::string path = SettingsFilePath(app_data.Path().string());
  ASSERT_TRUE(WriteSettingsFile(path, settings).Written);
  texts = RememberedSearchTexts();
  EXPECT_EQ(texts.Title, settings.ReportTitle);
  EXPECT_EQ(texts.Start, settings.ReportStart);
  EXPECT_EQ(texts.Notice, "");

  // A damaged file: what can be used is, and the notice says what could not.
  std::ofstream(path, std::ios::binary | std::ios::app) << "ReportStart=\x01\r\n";
  texts = RememberedSearchTexts();
  EXPECT_EQ(texts.Title, settings.ReportTitle);
  EXPECT_NE(texts.Notice, "");
  std::ifstream file(path, std::ios::binary);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(file), {}).find('\x01'), std::string::npos)
      << "the file is only read";
  simulated_folders::Set("", "");
}

}  // namespace
}  // namespace vestrel
