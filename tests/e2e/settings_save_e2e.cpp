// vestrel.exe's settings between runs and its Save command, driven from another process: the
// search texts of the last successful Find Report and a window place off the screen come back
// at the next start (the window brought onto the screen), hostile settings files give the
// defaults and a window that answers, and Save writes the grabbed text through the system's
// Save dialog, asking before it replaces a file, and says so when the file cannot be replaced.
//
//   settings_save_e2e [--immutable-target PATH] [gtest options]
//
// PATH: a file that no process may replace, not even one running as root (the Unix immutable
// flag; see settings_save_e2e.sh, which sets it and clears it again). Without it the test of
// a read-only target is skipped.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/capture_view.h"
#include "app/main_form_layout.h"
#include "platform/file_writer.h"
#include "platform/unicode_text.h"
#include "report_file.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

// What Find Report says when it found all three windows.
constexpr char kFoundNotice[] = "Found the report window, its report text and its scroll bar.";

std::string g_immutable_target;  // Windows path

std::wstring WidePath(const std::string& path) {
  const std::u16string units = Utf8ToUtf16(path);
  return std::wstring(units.begin(), units.end());
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(std::filesystem::path(WidePath(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool PutFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::path(WidePath(path)), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

// The names in folder other than "." and "..".
std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(WidePath(folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name =
        Utf16ToUtf8(reinterpret_cast<const char16_t*>(found.cFileName), wcslen(found.cFileName));
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// A practice report window of a few pages, started once for all the tests.
class TPracticeReport {
 public:
  static HWND Window() {
    static TPracticeReport report;
    return report.window_;
  }

 private:
  TPracticeReport()
      : file_(
            "Exception Information\r\nCode: 0xC0000005\r\n\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x83"
            "\xD0\xBB\xD1\x8C: app.exe\r\nline 4\r\nline 5\r\n"),
        process_(VESTREL_PRACTICE_REPORT, {"--report", file_.Path(), "--lines-per-page", "2"}),
        window_(process_.WaitForWindow(nullptr, "Error Report Contents")) {}

  ReportFile file_;
  TChildProcess process_;
  HWND window_;
};

// Closes vestrel.exe as a user does, and waits for its end (it keeps its settings then).
bool CloseAndWait(TVestrel& vestrel) {
  PostMessageW(vestrel.Controls().Main, WM_CLOSE, 0, 0);
  return vestrel.Process().HasEnded(kDriverTimeoutMs);
}

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

TEST(SettingsE2E, TextsOfTheLastFindReportAndAPlaceOffTheScreenComeBack) {
  ASSERT_NE(TPracticeReport::Window(), nullptr);
  {
    TVestrel vestrel;
    std::string error;
    ASSERT_TRUE(vestrel.Start(error)) << error;
    const TVestrelControls& c = vestrel.Controls();
    ASSERT_TRUE(SetText(c.RepEdit, "Error Report"));
    ASSERT_TRUE(SetText(c.RepStartEdit, "Exception"));
    ASSERT_TRUE(Click(c.Button1));
    ASSERT_TRUE(IsWindowEnabled(c.GrabBtn)) << "the shortened texts find the report";
    // A search that finds nothing afterwards is not what is kept.
    ASSERT_TRUE(SetText(c.RepEdit, "No such window"));
    ASSERT_TRUE(Click(c.Button1));
    // The window left where no monitor is any more.
    SetWindowPos(c.Main, nullptr, 3000, 2500, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(CloseAndWait(vestrel));
  }
  const std::string settings = FileBytes(PrefixSettingsFile());
  EXPECT_NE(settings.find("\r\nReportTitle=Error Report\r\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("\r\nWindowLeft=3000\r\n"), std::string::npos) << settings;

  TVestrel vestrel(TStartSettings::Remembered);
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  EXPECT_EQ(Text(c.RepEdit), "Error Report");
  EXPECT_EQ(Text(c.RepStartEdit), "Exception");
  RECT bounds{};
  GetWindowRect(c.Main, &bounds);
  const RECT area = WorkArea();
  EXPECT_TRUE(bounds.left >= area.left && bounds.top >= area.top && bounds.right <= area.right &&
              bounds.bottom <= area.bottom)
      << bounds.left << "," << bounds.top << " " << bounds.right << "," << bounds.bottom;
  ASSERT_TRUE(Click(c.Button1));
  EXPECT_TRUE(IsWindowEnabled(c.GrabBtn)) << "found at once";
  EXPECT_EQ(Text(c.CreditPanel), kFoundNotice) << "nothing to say of the settings";

  // Alt+D: the design texts back.
  ASSERT_TRUE(PressAltKey(c.Main, 'd'));
  EXPECT_TRUE(WaitUntil([&] { return Text(c.RepEdit) == kDefaultReportTitle; }, 5000));
  EXPECT_EQ(Text(c.RepStartEdit), kDefaultReportStart);
}

TEST(SettingsE2E, AHostileSettingsFileGivesTheDefaultsAndAWindowThatAnswers) {
  ASSERT_NE(TPracticeReport::Window(), nullptr);
  // A file like those of the settings' own hostile table (which go through them all): a title
  // with control characters, sizes out of range, a long line of junk, and a usable start text.
  CreateDirectoryW(WidePath(FolderOf(PrefixSettingsFile())).c_str(), nullptr);
  ASSERT_TRUE(PutFile(PrefixSettingsFile(), "ReportTitle=Error\x1B[2J Report\r\nJunk\xC0\xAF" +
                                                std::string(50000, 'x') +
                                                "\r\nWindowLeft=0\r\nWindowTop=0\r\n"
                                                "WindowWidth=-560\r\nWindowHeight=99999999\r\n"
                                                "ReportStart=Exception\r\n"));
  {
    TVestrel vestrel(TStartSettings::Remembered);
    std::string error;
    ASSERT_TRUE(vestrel.Start(error)) << error;
    const TVestrelControls& c = vestrel.Controls();
    EXPECT_EQ(Text(c.RepEdit), kDefaultReportTitle);
    EXPECT_EQ(Text(c.RepStartEdit), "Exception");
    const std::string status = Text(c.CreditPanel);
    EXPECT_EQ(status.rfind("Could not use ", 0), 0u) << status;
    EXPECT_NE(status.find(PrefixSettingsFile()), std::string::npos) << status;
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(c.Main, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result));
    ASSERT_TRUE(Click(c.Button1));
    EXPECT_TRUE(IsWindowEnabled(c.GrabBtn));
    EXPECT_EQ(Text(c.CreditPanel), kFoundNotice);
  }
}

// The Save dialog vestrel.exe shows, and its file name edit.
struct TSaveDialog {
  HWND Window = nullptr;
  HWND FileName = nullptr;
};

HWND VisibleEdit(HWND dialog) {
  for (HWND child : Descendants(dialog))
    if (ClassName(child) == "Edit" && IsWindowVisible(child)) return child;
  return nullptr;
}

// Waits for a dialog of process that condition accepts.
template <typename Condition>
HWND WaitForDialog(TChildProcess& process, Condition condition) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND window : process.TopLevelWindows()) {
      if (ClassName(window) == "#32770" && condition(window)) {
        found = window;
        return true;
      }
    }
    return false;
  });
  return found;
}

TSaveDialog WaitForSaveDialog(TChildProcess& process) {
  TSaveDialog dialog;
  dialog.Window = WaitForDialog(process, [](HWND window) { return VisibleEdit(window); });
  if (dialog.Window) dialog.FileName = VisibleEdit(dialog.Window);
  return dialog;
}

// Types path into the Save dialog and presses its Save button.
bool ChooseInSaveDialog(const TSaveDialog& dialog, const std::string& path) {
  return dialog.FileName && SetText(dialog.FileName, path) &&
         PostMessageW(GetDlgItem(dialog.Window, IDOK), BM_CLICK, 0, 0);
}

// The question before a file is replaced: answers it with button (IDYES, IDNO) and waits until
// it has gone.
bool AnswerReplaceQuestion(TChildProcess& process, int button) {
  HWND question =
      WaitForDialog(process, [](HWND window) { return GetDlgItem(window, IDYES) != nullptr; });
  return question && PostMessageW(GetDlgItem(question, button), BM_CLICK, 0, 0) &&
         WaitUntil([&] { return !IsWindow(question); }, 10000);
}

TEST(SaveE2E, SavesTheGrabbedTextReplacingAFileOnlyAfterTheQuestion) {
  ASSERT_NE(TPracticeReport::Window(), nullptr);
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  EXPECT_FALSE(IsWindowEnabled(c.SaveBtn)) << "as Copy, before a Grab";
  ASSERT_TRUE(Click(c.Button1));
  ASSERT_TRUE(GrabAndWait(c));
  EXPECT_TRUE(IsWindowEnabled(c.SaveBtn)) << "as Copy, after a Grab";
  const std::string grabbed = Utf16ToUtf8(UnicodeText(c.Memo1));
  ASSERT_EQ(grabbed.rfind("Exception Information\r\n", 0), 0u);

  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "vestrel-save-e2e-" + std::to_string(GetCurrentProcessId());
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string target = folder + "\\report.txt";
  ASSERT_TRUE(PutFile(target, "earlier file\r\n"));

  // Save by its button: the question comes first, and the file stays until it is answered.
  ASSERT_TRUE(PostMessageW(c.SaveBtn, BM_CLICK, 0, 0));
  TSaveDialog dialog = WaitForSaveDialog(vestrel.Process());
  ASSERT_NE(dialog.Window, nullptr);
  ASSERT_NE(dialog.FileName, nullptr);
  EXPECT_EQ(Text(dialog.FileName).rfind("error-report-", 0), 0u) << Text(dialog.FileName);
  ASSERT_TRUE(ChooseInSaveDialog(dialog, target));
  ASSERT_TRUE(AnswerReplaceQuestion(vestrel.Process(), IDNO));
  EXPECT_EQ(FileBytes(target), "earlier file\r\n");
  // No: back in the dialog; this time Yes.
  ASSERT_TRUE(ChooseInSaveDialog(dialog, target));
  ASSERT_TRUE(AnswerReplaceQuestion(vestrel.Process(), IDYES));
  const std::string saved = "Saved to " + target + ".";
  EXPECT_TRUE(WaitUntil([&] { return Text(c.CreditPanel) == saved; }, 10000))
      << Text(c.CreditPanel);
  EXPECT_EQ(FileBytes(target), "\xEF\xBB\xBF" + grabbed);
  EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"report.txt"});

  // Ctrl+S: to a target no process may replace when the test has one, else to a new file.
  const bool immutable = !g_immutable_target.empty();
  const std::string second = immutable ? g_immutable_target : folder + "\\second.txt";
  const std::string before = FileBytes(second);
  ASSERT_TRUE(PressCtrlKey(c.Main, 's'));
  dialog = WaitForSaveDialog(vestrel.Process());
  ASSERT_TRUE(ChooseInSaveDialog(dialog, second));
  if (!immutable) {
    EXPECT_TRUE(WaitUntil([&] { return Text(c.CreditPanel) == "Saved to " + second + "."; }, 10000))
        << Text(c.CreditPanel);
    EXPECT_EQ(FileBytes(second), "\xEF\xBB\xBF" + grabbed);
    DeleteFileA(second.c_str());
  } else {
    // The status line says why, the earlier file stays whole, no temporary file is left and
    // the text stays in the memo.
    ASSERT_TRUE(AnswerReplaceQuestion(vestrel.Process(), IDYES));
    const std::string failed = "Could not save " + second + ": ";
    EXPECT_TRUE(WaitUntil([&] { return Text(c.CreditPanel).rfind(failed, 0) == 0; }, 10000))
        << Text(c.CreditPanel);
    EXPECT_GT(Text(c.CreditPanel).size(), failed.size()) << "the system's words";
    EXPECT_EQ(FileBytes(second), before);
    EXPECT_EQ(FolderNames(FolderOf(second)).size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(UnicodeText(c.Memo1)), grabbed);
    EXPECT_TRUE(IsWindowEnabled(c.SaveBtn));
  }
  DeleteFileA(target.c_str());
  RemoveDirectoryA(folder.c_str());
  if (!immutable) GTEST_SKIP() << "no --immutable-target given: Save to a read-only target untried";
}

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--immutable-target") == 0)
      vestrel::g_immutable_target = vestrel::WindowsPath(argv[i + 1]);
  }
  const int result = RUN_ALL_TESTS();
  // What the tests left is no one's remembered settings.
  DeleteFileW(vestrel::WidePath(vestrel::PrefixSettingsFile()).c_str());
  return result;
}
