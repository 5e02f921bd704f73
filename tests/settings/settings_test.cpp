// The settings file's format: what is written reads back the same, and a hostile file gives
// the default for each value it spoils while the rest is kept.
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/unicode_text.h"

namespace vestrel {
namespace {

const std::string kFull =
    "ReportTitle=Contenu du rapport d'erreurs\r\n"
    "ReportStart=Informations sur l'exception\r\n"
    "WindowLeft=-1200\r\nWindowTop=40\r\nWindowWidth=560\r\nWindowHeight=685\r\n"
    "SaveFolder=C:\\Users\\Zoë\\Documents\r\n";

TSettings FullSettings() {
  TSettings settings;
  settings.ReportTitle = "Contenu du rapport d'erreurs";
  settings.ReportStart = "Informations sur l'exception";
  settings.WindowBounds = TRect{-1200, 40, -640, 725};
  settings.SaveFolder = "C:\\Users\\Zo\xC3\xAB\\Documents";
  return settings;
}

TEST(Settings, WhatIsWrittenReadsBackTheSame) {
  TSettings texts_only;
  texts_only.ReportTitle = "  Fehlerbericht  ";  // blanks at the ends are part of a text
  texts_only.ReportStart = "\xE5\xBC\x82\xE5\xB8\xB8 \xF0\x9F\x98\x80 = \\ # ;";
  for (const TSettings& settings : {FullSettings(), TSettings{}, texts_only}) {
    const std::string text = FormatSettings(settings);
    const TSettingsRead read = ParseSettings(text);
    EXPECT_EQ(read.State, TSettingsState::Read) << text;
    EXPECT_TRUE(read.Problems.empty()) << text;
    EXPECT_TRUE(read.Settings == settings) << text;
  }
  // A person can read it: a comment says what it is, then one line per value.
  const std::string text = FormatSettings(FullSettings());
  EXPECT_EQ(text.rfind("# Vestrel's settings", 0), 0u);
  EXPECT_NE(text.find("\r\nWindowWidth=560\r\n"), std::string::npos);
}

TEST(Settings, TextsTheFormatCannotCarryAreNotWritten) {
  TSettings settings = FullSettings();
  settings.ReportTitle = "tab\there";
  settings.ReportStart = std::string(kMaxSearchTextBytes + 1, 'x');
  settings.WindowBounds = TRect{-40000, 0, -39440, 685};  // left of the lowest coordinate
  const TSettingsRead read = ParseSettings(FormatSettings(settings));
  EXPECT_EQ(read.State, TSettingsState::Read);
  EXPECT_FALSE(read.Settings.ReportTitle);
  EXPECT_FALSE(read.Settings.ReportStart);
  EXPECT_FALSE(read.Settings.WindowBounds);
  EXPECT_EQ(read.Settings.SaveFolder, FullSettings().SaveFolder);
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Utf16Le(const std::string& utf8) {
  return Utf16Le(Utf8ToUtf16(utf8));
}

// Each hostile file, and what of the full settings it leaves: the spoilt values fall back to
// their defaults (absent), the others are kept.
struct THostileCase {
  const char* name;
  std::string bytes;
  bool title, start, bounds, folder;  // which values are kept
  std::string problem;                // one of the problems reported ("" when none)
};

TEST(Settings, AHostileFileGivesTheDefaultsForWhatCannotBeUsedAndKeepsTheRest) {
  const std::string title = "ReportTitle=Contenu du rapport d'erreurs\r\n";
  const std::string start = "ReportStart=Informations sur l'exception\r\n";
  const std::string window = "WindowLeft=-1200\r\nWindowTop=40\r\nWindowWidth=560\r\n";
  const std::string height = "WindowHeight=685\r\n";
  const std::string folder = "SaveFolder=C:\\Users\\Zo\xC3\xAB\\Documents\r\n";
  const THostileCase cases[] = {
      {"empty", "", false, false, false, false, ""},
      {"only a byte-order mark", "\xEF\xBB\xBF", false, false, false, false, ""},
      {"with a UTF-8 byte-order mark, LF ends", "\xEF\xBB\xBF" + title + start, true, true, false,
       false, ""},
      {"truncated in the window's place", title + start + window + "WindowHei", true, true, false,
       false, "line 6"},
      {"truncated in a character", title + start + window + height + "SaveFolder=C:\\Zo\xC3", true,
       true, true, false, "SaveFolder"},
      {"a text of megabytes", title + "ReportStart=" + std::string(2 << 20, 'x') + "\r\n", false,
       false, false, false, kTooLargeProblem},
      {"a text past its bound",
       title + "ReportStart=" + std::string(kMaxSearchTextBytes + 1, 'y') + "\r\n" + window +
           height + folder,
       true, false, true, true, "ReportStart"},
      {"a control character",
       "ReportTitle=Error\x1B[2J Report\r\n" + start + window + height + folder, false, true, true,
       true, "ReportTitle"},
      {"a NUL character",
       title + std::string("ReportStart=Exc\0eption\r\n", 24) + window + height + folder, true,
       false, true, true, "ReportStart"},
      {"a C1 control character",
       title +
           "ReportStart=a\xC2\x85"
           "b\r\n" +
           window + height + folder,
       true, false, true, true, "ReportStart"},
      {"a lone CR inside a text",
       "ReportTitle=Error\rReport\r\n" + start + window + height + folder, false, true, true, true,
       "ReportTitle"},
      {"invalid UTF-8", title + "ReportStart=\xC0\xAF\xFF\r\n" + window + height + folder, true,
       false, true, true, "ReportStart"},
      {"an encoded surrogate", title + start + window + height + "SaveFolder=\xED\xA0\x80\r\n",
       true, true, true, false, "SaveFolder"},
      {"an empty text", "ReportTitle=\r\n" + start + window + height + folder, false, true, true,
       true, "ReportTitle"},
      {"a negative size",
       title + start + "WindowLeft=0\r\nWindowTop=0\r\nWindowWidth=-560\r\n" + height + folder,
       true, true, false, true, "WindowWidth"},
      {"a size larger than any screen",
       title + start + window + "WindowHeight=99999999\r\n" + folder, true, true, false, true,
       "WindowHeight"},
      {"a number that is not one",
       title + start +
           "WindowLeft=0x10\r\nWindowTop=1e3\r\n"
           "WindowWidth=560\r\n" +
           height + folder,
       true, true, false, true, "WindowLeft"},
      {"a window's place without its height", title + start + window + folder, true, true, false,
       true, "WindowHeight (missing)"},
      {"binary junk", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), false, false, false, false,
       "line 1"},
      {"an unknown name", title + "ReportTitel=x\r\n" + start, true, true, false, false,
       "line 2 (an unknown name)"},
      {"UTF-16 as a person's editor saves it", Utf16Le(title + window + height + folder), true,
       false, true, true, ""},
      {"UTF-16 with an unpaired surrogate",
       Utf16Le(u"ReportTitle=a\xD800"
               u"b\r\n" +
               Utf8ToUtf16(start)),
       false, true, false, false, "ReportTitle"},
      {"UTF-16 cut in a unit", Utf16Le(start + "ReportTitle=x").substr(0, 2 + 2 * 42 + 11), false,
       true, false, false, "the file's end (cut in the middle of a character)"},
  };
  for (const THostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TSettingsRead read = ParseSettings(c.bytes);
    EXPECT_EQ(read.Settings.ReportTitle.has_value(), c.title);
    EXPECT_EQ(read.Settings.ReportStart.has_value(), c.start);
    EXPECT_EQ(read.Settings.WindowBounds.has_value(), c.bounds);
    EXPECT_EQ(read.Settings.SaveFolder.has_value(), c.folder);
    if (c.problem.empty()) {
      EXPECT_EQ(read.State, TSettingsState::Read);
      EXPECT_TRUE(read.Problems.empty()) << read.Problems.front();
    } else {
      EXPECT_EQ(read.State, TSettingsState::Damaged);
      EXPECT_NE(std::find(read.Problems.begin(), read.Problems.end(), c.problem),
                read.Problems.end())
          << c.problem;
    }
    // What is kept is kept exactly.
    const TSettings full = FullSettings();
    if (c.title) {
      EXPECT_EQ(read.Settings.ReportTitle, full.ReportTitle);
    }
    if (c.start) {
      EXPECT_EQ(read.Settings.ReportStart, full.ReportStart);
    }
    if (c.bounds) {
      EXPECT_TRUE(read.Settings.WindowBounds->Left == -1200 &&
                  read.Settings.WindowBounds->Bottom == 725);
    }
    if (c.folder) {
      EXPECT_EQ(read.Settings.SaveFolder, full.SaveFolder);
    }
  }
}

TEST(Settings, UsableValuesInAPersonsHandAreRead) {
  const TSettingsRead read = ParseSettings(
      "; a comment\n[Vestrel]\n  WindowLeft = 10 \nWindowTop=-20\nWindowWidth=600\n"
      "WindowHeight=400\nReportTitle=First\nReportTitle=Second");
  EXPECT_EQ(read.State, TSettingsState::Read);
  EXPECT_EQ(read.Settings.ReportTitle, "Second");  // the last line of a name counts
  ASSERT_TRUE(read.Settings.WindowBounds);
  EXPECT_EQ(read.Settings.WindowBounds->Left, 10);
  EXPECT_EQ(read.Settings.WindowBounds->Top, -20);
  EXPECT_EQ(read.Settings.WindowBounds->Right, 610);
  EXPECT_EQ(read.Settings.WindowBounds->Bottom, 380);
}

TEST(Settings, ManyProblemsAreSummedUp) {
  std::string bytes;
  for (int i = 0; i < 1000; ++i)
    bytes += "junk\n";
  const TSettingsRead read = ParseSettings(bytes);
  EXPECT_EQ(read.State, TSettingsState::Damaged);
  EXPECT_LE(read.Problems.size(), 9u);
  EXPECT_EQ(read.Problems.back(), "more");
}

}  // namespace
}  // namespace vestrel
