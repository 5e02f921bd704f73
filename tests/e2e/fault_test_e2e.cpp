// "Test it" under Wine: the fault of vestrel.exe's worker thread reaches the system's
// unhandled-fault handling, which starts the registered post-mortem debugger, and the main
// window keeps answering while that handling goes on.
//
// A helper of this suite (aedebug_helper.exe) is registered as the post-mortem debugger for the
// test: it records the process and image it was started for and holds the fault for a few
// seconds, during which this driver uses the main window. The registry is put back as it was
// found afterwards; `fault_test_e2e --restore-aedebug` does it for a run that died half way.
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/report_locator.h"
#include "post_mortem_debugger.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

constexpr DWORD kHoldMs = 8000;  // how long the helper holds the fault
constexpr DWORD kAccessViolation = 0xC0000005;

std::string BackupPath() {
  return WindowsPath(VESTREL_AEDEBUG_BACKUP);
}

std::string MarkerPath() {
  return WindowsPath(VESTREL_AEDEBUG_MARKER);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The image the helper recorded for process_id, once its line is complete; empty before.
std::string RecordedImage(DWORD process_id) {
  std::istringstream lines(ReadFile(MarkerPath()));
  std::string line;
  const std::string prefix = std::to_string(process_id) + " ";
  while (std::getline(lines, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0 && lines) return line.substr(prefix.size());
  }
  return {};
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(FaultTestE2E, FaultReachesTheSystemsHandlingWhileTheMainWindowGoesOn) {
  const std::string helper = WindowsPath(VESTREL_AEDEBUG_HELPER);
  ASSERT_EQ(helper.find('%'), std::string::npos) << "the command is a format for the system";
  ASSERT_EQ(MarkerPath().find('%'), std::string::npos);
  DeleteFileA(MarkerPath().c_str());
  const auto before = TPostMortemDebugger::Read();
  {
    TPostMortemDebugger debugger("\"" + helper + "\" --marker \"" + MarkerPath() + "\" --wait-ms " +
                                     std::to_string(kHoldMs) + " %ld %ld",
                                 BackupPath());
    ASSERT_EQ(debugger.Error(), "");

    TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--lines-per-page", "8"});
    HWND report_window = practice.WaitForWindow(nullptr, "Error Report Contents");
    ASSERT_NE(report_window, nullptr);
    TVestrel vestrel;
    std::string error;
    ASSERT_TRUE(vestrel.Start(error)) << error;
    const TVestrelControls& c = vestrel.Controls();
    ASSERT_EQ(c.Handles(), "- - -");

    // Test it: the worker thread faults and the system starts the helper for this process.
    ASSERT_TRUE(ClickAt(c.Link));
    std::string image;
    ASSERT_TRUE(WaitUntil([&] {
      image = RecordedImage(vestrel.Process().Id());
      return !image.empty() || vestrel.Process().HasEnded();
    })) << "the post-mortem debugger was not started for vestrel.exe";
    ASSERT_FALSE(image.empty()) << "vestrel.exe ended with " << std::hex
                                << vestrel.Process().ExitCode()
                                << " without starting the post-mortem debugger";
    EXPECT_TRUE(EndsWith(Lower(image), "\\vestrel.exe")) << image;

    // While the fault is held, the main window answers: Find Report and Grab run.
    const DWORD held_since = GetTickCount();
    ASSERT_TRUE(Click(c.Button1));
    EXPECT_EQ(Text(c.TopLevEdit),
              FormatWndHandle(static_cast<HWnd>(reinterpret_cast<uintptr_t>(report_window))));
    EXPECT_NE(Text(c.StaticWndEdit), "-");
    EXPECT_NE(Text(c.ScrollerEdit), "-");
    ASSERT_TRUE(IsWindowEnabled(c.GrabBtn));
    ASSERT_TRUE(Click(c.GrabBtn));
    EXPECT_EQ(Text(c.Memo1).compare(0, 21, "Exception Information"), 0);
    EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));
    // The program shows no message of its own: its only window is the main window.
    const auto windows = vestrel.Process().TopLevelWindows();
    EXPECT_EQ(windows.size(), 1u);
    EXPECT_FALSE(vestrel.Process().HasEnded()) << "all of that happened while the fault was held";
    std::printf("main window answered for %lu ms while the fault was held\n",
                static_cast<unsigned long>(GetTickCount() - held_since));

    // Released, the fault ends the process with the access violation's code.
    ASSERT_TRUE(vestrel.Process().HasEnded(kHoldMs + kDriverTimeoutMs));
    EXPECT_EQ(vestrel.Process().ExitCode(), kAccessViolation);
  }
  // The registry is as it was found.
  const auto after = TPostMortemDebugger::Read();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Present, before[i].Present) << after[i].Name;
    EXPECT_EQ(after[i].Type, before[i].Type) << after[i].Name;
    EXPECT_EQ(after[i].Data, before[i].Data) << after[i].Name;
  }
  EXPECT_EQ(GetFileAttributesA(BackupPath().c_str()), INVALID_FILE_ATTRIBUTES);
  DeleteFileA(MarkerPath().c_str());
}

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--restore-aedebug") == 0) {
    const bool ok = vestrel::TPostMortemDebugger::RestoreFromBackup(vestrel::BackupPath());
    std::printf("fault_test_e2e: AeDebug values %s\n", ok ? "as found" : "NOT restored");
    return ok ? 0 : 1;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
