// "Test it" under Wine: the fault of vestrel.exe's worker thread reaches the system's
// unhandled-fault handling, which starts the registered post-mortem debugger; the main window
// keeps answering while that handling goes on, and when the system hands the fault back only
// the worker thread ends. With a debugger attached, the debugger gets the fault instead.
//
// A helper of this suite (aedebug_helper.exe) is registered as the post-mortem debugger for the
// tests: it records the process and image it was started for, holds the fault for a few
// seconds, during which this driver uses the main window, and ends. The registry is put back as
// it was found afterwards; `fault_test_e2e --restore-aedebug` does it for a run that died half
// way.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/report_locator.h"
#include "platform/clipboard.h"
#include "platform/window_system.h"
#include "post_mortem_debugger.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

constexpr DWORD kHoldMs = 5000;  // how long the helper holds the fault
// Where the test does nothing while the fault is held, the helper hands it back sooner.
constexpr DWORD kShortHoldMs = 500;
constexpr DWORD kAccessViolation = 0xC0000005;

std::string BackupPath() {
  return WindowsPath(VESTREL_AEDEBUG_BACKUP);
}

std::string MarkerPath() {
  return WindowsPath(VESTREL_AEDEBUG_MARKER);
}

std::string HelperCommand(DWORD hold_ms = kHoldMs) {
  return "\"" + WindowsPath(VESTREL_AEDEBUG_HELPER) + "\" --marker \"" + MarkerPath() +
         "\" --wait-ms " + std::to_string(hold_ms) + " %ld %ld";
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The images the helper recorded for process_id, one per complete line.
std::vector<std::string> RecordedImages(DWORD process_id) {
  std::istringstream lines(ReadFile(MarkerPath()));
  std::vector<std::string> images;
  std::string line;
  const std::string prefix = std::to_string(process_id) + " ";
  while (std::getline(lines, line)) {
    if (line.compare(0, prefix.size(), prefix) == 0 && lines)
      images.push_back(line.substr(prefix.size()));
  }
  return images;
}

// The number of threads the process has now.
int ThreadCount(DWORD process_id) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return -1;
  int count = 0;
  THREADENTRY32 entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    count += entry.th32OwnerProcessID == process_id;
  CloseHandle(snapshot);
  return count;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The registry's post-mortem debugger values are as they were before the test.
void ExpectRegistryAsFound(const std::vector<TPostMortemDebugger::TValue>& before) {
  const auto after = TPostMortemDebugger::Read();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].Present, before[i].Present) << after[i].Name;
    EXPECT_EQ(after[i].Type, before[i].Type) << after[i].Name;
    EXPECT_EQ(after[i].Data, before[i].Data) << after[i].Name;
  }
  EXPECT_EQ(GetFileAttributesA(BackupPath().c_str()), INVALID_FILE_ATTRIBUTES);
}

class FaultTestE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string helper = WindowsPath(VESTREL_AEDEBUG_HELPER);
    ASSERT_EQ(helper.find('%'), std::string::npos) << "the command is a format for the system";
    ASSERT_EQ(MarkerPath().find('%'), std::string::npos);
    DeleteFileA(MarkerPath().c_str());
  }
  void TearDown() override {
    ExpectRegistryAsFound(registry_before_);
    DeleteFileA(MarkerPath().c_str());
  }

  const std::vector<TPostMortemDebugger::TValue> registry_before_ = TPostMortemDebugger::Read();
};

TEST_F(FaultTestE2E, OnlyTheFaultingThreadEndsOnceTheSystemHandsTheFaultBack) {
  TPostMortemDebugger debugger(HelperCommand(), BackupPath());
  ASSERT_EQ(debugger.Error(), "");

  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--lines-per-page", "8"});
  HWND report_window = practice.WaitForWindow(nullptr, "Error Report Contents");
  ASSERT_NE(report_window, nullptr);
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  ASSERT_EQ(c.Handles(), "- - -");
  const DWORD id = vestrel.Process().Id();
  const int threads = ThreadCount(id);
  ASSERT_GT(threads, 0);

  // Test it: the worker thread faults and the system starts the helper for this process.
  ASSERT_TRUE(ClickAt(c.Link));
  ASSERT_TRUE(WaitUntil([&] {
    return !RecordedImages(id).empty() || vestrel.Process().HasEnded();
  })) << "the post-mortem debugger was not started for vestrel.exe";
  const auto images = RecordedImages(id);
  ASSERT_EQ(images.size(), 1u) << "vestrel.exe ended with " << std::hex
                               << vestrel.Process().ExitCode()
                               << " without starting the post-mortem debugger";
  EXPECT_TRUE(EndsWith(Lower(images[0]), "\\vestrel.exe")) << images[0];

  // While the fault is held, the main window answers: Find Report and Grab run.
  const DWORD held_since = GetTickCount();
  ASSERT_TRUE(Click(c.Button1));
  EXPECT_EQ(Text(c.TopLevEdit),
            FormatWndHandle(static_cast<HWnd>(reinterpret_cast<uintptr_t>(report_window))));
  ASSERT_TRUE(IsWindowEnabled(c.GrabBtn));
  ASSERT_TRUE(GrabAndWait(c));
  const std::string grabbed = Text(c.Memo1);
  EXPECT_EQ(grabbed.compare(0, 21, "Exception Information"), 0);
  const DWORD answered_ms = GetTickCount() - held_since;
  EXPECT_LT(answered_ms, kHoldMs) << "the main window did not answer while the fault was held";
  std::printf("main window answered for %lu ms while the fault was held\n",
              static_cast<unsigned long>(answered_ms));

  // Released, the fault ends the worker thread only: the program goes on, with the text
  // grabbed meanwhile, and shows no message of its own.
  ASSERT_TRUE(WaitUntil([&] { return ThreadCount(id) <= threads || vestrel.Process().HasEnded(); },
                        kHoldMs + kDriverTimeoutMs))
      << "the faulting thread did not end";
  ASSERT_FALSE(vestrel.Process().HasEnded(500))
      << "vestrel.exe ended with " << std::hex << vestrel.Process().ExitCode();
  EXPECT_EQ(ThreadCount(id), threads);
  EXPECT_EQ(Text(c.Memo1), grabbed);
  EXPECT_EQ(vestrel.Process().TopLevelWindows().size(), 1u);
  ASSERT_TRUE(IsWindowEnabled(c.CopyBtn));
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("something else");
  ASSERT_TRUE(Click(c.CopyBtn));
  EXPECT_EQ(clipboard.AsText(), grabbed);

  // A second Test it: that thread's fault, too, goes to the system's handling and ends only
  // its thread. Wine starts the post-mortem debugger once per process; from the second fault
  // on its filter hands the fault back at once, so the helper may record no second line.
  ASSERT_TRUE(ClickAt(c.Link));
  const bool started_again = WaitUntil([&] { return RecordedImages(id).size() >= 2; }, 3000);
  std::printf("the post-mortem debugger was %sstarted for the second fault\n",
              started_again ? "" : "not ");
  ASSERT_TRUE(WaitUntil([&] { return ThreadCount(id) <= threads || vestrel.Process().HasEnded(); },
                        kHoldMs + kDriverTimeoutMs));
  EXPECT_FALSE(vestrel.Process().HasEnded(500))
      << "vestrel.exe ended with " << std::hex << vestrel.Process().ExitCode();
  EXPECT_EQ(Text(c.Memo1), grabbed);
  EXPECT_EQ(vestrel.Process().TopLevelWindows().size(), 1u);
}

// The link's access key (Alt+T) starts the fault test as a click on it does.
TEST_F(FaultTestE2E, TheLinksAccessKeyStartsTheFaultTest) {
  TPostMortemDebugger debugger(HelperCommand(kShortHoldMs), BackupPath());
  ASSERT_EQ(debugger.Error(), "");
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const DWORD id = vestrel.Process().Id();
  const int threads = ThreadCount(id);

  ASSERT_TRUE(PressAltKey(vestrel.Controls().Main, 't'));
  ASSERT_TRUE(WaitUntil([&] {
    return !RecordedImages(id).empty() || vestrel.Process().HasEnded();
  })) << "the post-mortem debugger was not started for vestrel.exe";
  // Released, the fault ends its thread only.
  ASSERT_TRUE(WaitUntil([&] { return ThreadCount(id) <= threads || vestrel.Process().HasEnded(); },
                        kHoldMs + kDriverTimeoutMs));
  EXPECT_FALSE(vestrel.Process().HasEnded(500))
      << "vestrel.exe ended with " << std::hex << vestrel.Process().ExitCode();
}

// Debugs a process from a thread of its own (the debugger's calls must all come from one
// thread) and notes the access violations it is told of, first and last chance; leaves every
// exception but the attach breakpoint to the process.
class TestDebugger {
 public:
  explicit TestDebugger(DWORD process_id) : thread_([this, process_id] { Run(process_id); }) {
    WaitUntil([&] { return attached_ != 0; });
  }
  ~TestDebugger() {
    stop_ = true;
    thread_.join();
  }
  bool Attached() const { return attached_ > 0; }
  int FirstChanceFaults() const { return first_chance_; }
  int LastChanceFaults() const { return last_chance_; }
  bool ProcessExited() const { return exited_; }

 private:
  void Run(DWORD process_id) {
    if (!DebugActiveProcess(process_id)) {
      attached_ = -1;
      return;
    }
    attached_ = 1;
    while (!stop_ && !exited_) {
      DEBUG_EVENT event = {};
      if (!WaitForDebugEvent(&event, 100)) continue;
      DWORD status = DBG_CONTINUE;
      switch (event.dwDebugEventCode) {
        case EXCEPTION_DEBUG_EVENT: {
          const DWORD code = event.u.Exception.ExceptionRecord.ExceptionCode;
          if (code == kAccessViolation)
            ++(event.u.Exception.dwFirstChance ? first_chance_ : last_chance_);
          if (code != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
          break;
        }
        case CREATE_PROCESS_DEBUG_EVENT:
          CloseHandle(event.u.CreateProcessInfo.hFile);
          break;
        case LOAD_DLL_DEBUG_EVENT:
          CloseHandle(event.u.LoadDll.hFile);
          break;
        case EXIT_PROCESS_DEBUG_EVENT:
          exited_ = true;
          break;
      }
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    if (!exited_) DebugActiveProcessStop(process_id);
  }

  std::atomic<int> attached_{0};
  std::atomic<bool> stop_{false};
  std::atomic<bool> exited_{false};
  std::atomic<int> first_chance_{0};
  std::atomic<int> last_chance_{0};
  std::thread thread_;
};

TEST_F(FaultTestE2E, WithADebuggerAttachedTheDebuggerGetsTheFault) {
  TPostMortemDebugger debugger(HelperCommand(kShortHoldMs), BackupPath());
  ASSERT_EQ(debugger.Error(), "");
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const DWORD id = vestrel.Process().Id();
  {
    TestDebugger attached(id);
    ASSERT_TRUE(attached.Attached());
    ASSERT_TRUE(ClickAt(vestrel.Controls().Link));
    // Left unhandled by the debugger at its last chance, the fault ends the process.
    EXPECT_TRUE(WaitUntil([&] { return attached.ProcessExited(); })) << "no last chance";
    EXPECT_EQ(attached.FirstChanceFaults(), 1);
    EXPECT_EQ(attached.LastChanceFaults(), 1);
  }
  EXPECT_TRUE(vestrel.Process().HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(vestrel.Process().ExitCode(), kAccessViolation);
  // The system's handling was not asked: the debugger had the fault.
  EXPECT_TRUE(RecordedImages(id).empty());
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
