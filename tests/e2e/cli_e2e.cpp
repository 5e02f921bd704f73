// vestrel.com as a script meets it, under Wine: run with its standard streams in files and
// pipes against practice-report.exe in another process, through a batch file run by cmd, and
// as the window program's starter. Every run's exit code is checked with what it wrote.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "report_file.h"
#include "settings/settings_file.h"
#include "window_driver.h"

namespace vestrel {
namespace {

constexpr DWORD kRunTimeoutMs = 60000;
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr char kReportTitle[] = "Error Report Contents";

std::wstring Wide(const std::string& text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

std::string Quote(const std::string& argument) {
  return "\"" + argument + "\"";
}

std::wstring LongForm(const std::string& path);

std::string ReadFile(const std::string& path) {
  std::ifstream file(path.size() < MAX_PATH ? Wide(path).c_str() : LongForm(path).c_str(),
                     std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(Wide(path).c_str(), std::ios::binary) << bytes;
}

// A path past the classic 260 characters reaches the system in the "\\?\" form.
std::wstring LongForm(const std::string& path) {
  return L"\\\\?\\" + Wide(path);
}

// A folder of its own in the temporary folder, emptied and removed at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    path_ = std::string(temp) + "vestrel-cli-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  ~ScratchFolder() {
    for (const std::string& name : created_)
      DeleteFileW(LongForm(name).c_str());
    for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder)
      RemoveDirectoryW(LongForm(*folder).c_str());
    RemoveDirectoryA(path_.c_str());
  }
  // A file name in the folder, removed at the end.
  std::string File(const std::string& name) {
    created_.push_back(path_ + "\\" + name);
    return created_.back();
  }
  // A folder made in the folder, removed at the end.
  std::string Folder(const std::string& name) {
    folders_.push_back(path_ + "\\" + name);
    CreateDirectoryW(LongForm(folders_.back()).c_str(), nullptr);
    return folders_.back();
  }
  const std::string& Path() const { return path_; }
  // The names of what the folder holds, in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::string name = found.cFileName;
      if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::string path_;
  std::vector<std::string> created_;
  std::vector<std::string> folders_;
};

enum class OutputTo { File, Pipe };

struct RunResult {
  DWORD code = STILL_ACTIVE;
  std::string output;
  std::string error;
};

// Reads a pipe to its end on a thread of its own, so that the writer never waits on a full pipe.
DWORD WINAPI DrainPipe(void* context) {
  auto& pipe = *static_cast<std::pair<HANDLE, std::string>*>(context);
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(pipe.first, buffer, sizeof buffer, &read, nullptr) && read > 0)
    pipe.second.append(buffer, read);
  return 0;
}

// Runs command_line (UTF-8) with standard output to a file or a pipe and standard error to a
// file, waits for its end and gives what it wrote and its exit code.
RunResult RunCommand(const std::string& command_line, ScratchFolder& scratch,
                     OutputTo output_to = OutputTo::File) {
  static int count = 0;
  const std::string output_path = scratch.File("stdout-" + std::to_string(++count) + ".txt");
  const std::string error_path = scratch.File("stderr-" + std::to_string(count) + ".txt");
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  const auto create = [&inherit](const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       disposition, 0, nullptr);
  };
  HANDLE input = create("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE error = create(error_path, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE output = INVALID_HANDLE_VALUE;
  std::pair<HANDLE, std::string> pipe{nullptr, {}};
  if (output_to == OutputTo::File) {
    output = create(output_path, GENERIC_WRITE, CREATE_ALWAYS);
  } else if (!CreatePipe(&pipe.first, &output, &inherit, 0)) {
    ADD_FAILURE() << "no pipe";
  }
  if (pipe.first) SetHandleInformation(pipe.first, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  PROCESS_INFORMATION process = {};
  std::wstring line = Wide(command_line);
  RunResult run;
  const bool started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(input);
  CloseHandle(output);
  CloseHandle(error);
  if (!started) {
    ADD_FAILURE() << "cannot start " << command_line << " (error " << GetLastError() << ")";
    if (pipe.first) CloseHandle(pipe.first);
    return run;
  }
  HANDLE drain = pipe.first ? CreateThread(nullptr, 0, DrainPipe, &pipe, 0, nullptr) : nullptr;
  if (WaitForSingleObject(process.hProcess, kRunTimeoutMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << command_line << " did not end";
    TerminateProcess(process.hProcess, 99);
  }
  GetExitCodeProcess(process.hProcess, &run.code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (drain) {
    WaitForSingleObject(drain, kRunTimeoutMs);
    CloseHandle(drain);
    CloseHandle(pipe.first);
    run.output = pipe.second;
  } else {
    run.output = ReadFile(output_path);
  }
  run.error = ReadFile(error_path);
  return run;
}

std::string Program(const char* path) {
  return Quote(WindowsPath(path));
}

RunResult RunVestrel(const std::vector<std::string>& arguments, ScratchFolder& scratch,
                     OutputTo output_to = OutputTo::File) {
  std::string command = Program(VESTREL_COM);
  for (const std::string& argument : arguments)
    command += " " + Quote(argument);
  return RunCommand(command, scratch, output_to);
}

// Pages the practice report back to its first page, as a user drags the scroll bar's thumb up.
void ScrollToTop(HWND report_window) {
  HWND scroll_bar = FindDescendant(report_window, "ScrollBar");
  ASSERT_NE(scroll_bar, nullptr);
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(GetParent(scroll_bar), WM_VSCROLL, MAKEWPARAM(SB_TOP, 0),
                      reinterpret_cast<LPARAM>(scroll_bar), SMTO_ABORTIFHUNG, kRunTimeoutMs,
                      &ignored);
}

// A report of 3 pages of 4 lines in several scripts, Cyrillic, CJK and an emoji among them:
// characters outside any ANSI code page.
std::vector<std::string> ReportLines() {
  std::vector<std::string> lines = FrameLines("Exception Information", 12, 4);
  lines[1] =
      "\xD0\x9C\xD0\xBE\xD0\xB4\xD1\x83\xD0\xBB\xD1\x8C: \xD0\xBE\xD1\x82\xD1\x87\xD1\x91"
      "\xD1\x82.dll";  // Модуль: отчёт.dll
  lines[6] = "\xE6\xA8\xA1\xE5\x9D\x97: \xE6\x8A\xA5\xE5\x91\x8A.dll";  // 模块: 报告.dll
  lines[10] = "Note: \xF0\x9F\x98\x80 and \xE2\x88\x9E";                // 😀 and ∞
  return lines;
}

class PracticeReport {
 public:
  explicit PracticeReport(const std::string& text, std::vector<std::string> options = {})
      : file_(text) {
    std::vector<std::string> arguments{"--report", file_.Path(), "--encoding", "utf8"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    process_ = std::make_unique<TChildProcess>(VESTREL_PRACTICE_REPORT, arguments);
    const auto title = std::find(options.begin(), options.end(), "--title");
    window_ = process_->WaitForWindow(nullptr, title != options.end() && title + 1 != options.end()
                                                   ? *(title + 1)
                                                   : kReportTitle);
  }
  HWND Window() const { return window_; }
  TChildProcess& Process() { return *process_; }

 private:
  ReportFile file_;
  std::unique_ptr<TChildProcess> process_;
  HWND window_ = nullptr;
};

// A grab without --title or --start takes the texts the window remembered: every test starts
// and ends without a settings file, which other tests' windows may have left.
class CommandLineE2E : public ::testing::Test {
 protected:
  void SetUp() override { RemoveSettingsFile(); }
  void TearDown() override { RemoveSettingsFile(); }

  static std::string SettingsFile() { return SettingsFilePath(AppDataFolder()); }
  static void RemoveSettingsFile() {
    DeleteFileW(Wide(SettingsFile()).c_str());
    ASSERT_FALSE(FileExists(SettingsFile()));
  }
};

TEST_F(CommandLineE2E, GrabGivesTheWholeReportToAFileAndToStandardOutputWithExitCode0) {
  ScratchFolder scratch;
  const std::vector<std::string> lines = ReportLines();
  const std::string text = JoinedWithCrLf(lines, lines.size());
  PracticeReport practice(text, {"--lines-per-page", "4"});
  ASSERT_NE(practice.Window(), nullptr);

  const std::string out = scratch.File("report.txt");
  RunResult run = RunVestrel({"--grab", "--out", out}, scratch);
  EXPECT_EQ(run.code, 0u) << run.error;
  EXPECT_EQ(ReadFile(out), kByteOrderMark + text);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, "");

  // Standard output, to a file and to a pipe: the same text without the byte-order mark.
  for (const OutputTo output_to : {OutputTo::File, OutputTo::Pipe}) {
    ScrollToTop(practice.Window());
    run = RunVestrel({"/grab"}, scratch, output_to);
    EXPECT_EQ(run.code, 0u) << run.error;
    EXPECT_EQ(run.output, text);
    EXPECT_EQ(run.error, "");
  }

  // vestrel.exe given --grab itself answers the same way.
  ScrollToTop(practice.Window());
  run = RunCommand(Program(VESTREL_EXE) + " --grab", scratch);
  EXPECT_EQ(run.code, 0u) << run.error;
  EXPECT_EQ(run.output, text);
}

TEST_F(CommandLineE2E, AReportThatClosesAtPage2GivesPages1And2WithExitCode1AndTheNotice) {
  ScratchFolder scratch;
  const std::vector<std::string> lines = ReportLines();
  PracticeReport practice(JoinedWithCrLf(lines, lines.size()),
                          {"--lines-per-page", "4", "--close-after", "2"});
  ASSERT_NE(practice.Window(), nullptr);
  const std::string out = scratch.File("partial.txt");
  const RunResult run = RunVestrel({"--grab", "--out", out}, scratch);
  EXPECT_EQ(run.code, 1u);
  EXPECT_EQ(ReadFile(out), kByteOrderMark + JoinedWithCrLf(lines, 8));
  EXPECT_EQ(run.error, "The report window closed after 2 pages.\r\n");
}

TEST_F(CommandLineE2E, NoReportWindowGivesExitCode2AndWritesNothing) {
  ScratchFolder scratch;
  const std::string earlier = scratch.File("earlier.txt");
  WriteFile(earlier, "an earlier report");
  const RunResult run = RunVestrel({"--grab", "--out", earlier}, scratch);
  EXPECT_EQ(run.code, 2u);
  EXPECT_EQ(run.error, "No window title begins with \"Error Report Contents\" (case counts).\r\n");
  EXPECT_EQ(ReadFile(earlier), "an earlier report");
  // Nothing else in the folder but the run's standard output and error.
  std::vector<std::string> names = scratch.Names();
  names.erase(std::remove_if(names.begin(), names.end(),
                             [](const std::string& name) { return name.rfind("std", 0) == 0; }),
              names.end());
  EXPECT_EQ(names, std::vector<std::string>{"earlier.txt"});
}

TEST_F(CommandLineE2E, AWrongCommandLineGivesExitCode3AndTheUsageOnStandardError) {
  ScratchFolder scratch;
  struct Case {
    std::vector<std::string> arguments;
    std::string sentence;
  } cases[] = {
      {{"--bogus"}, "Unknown option \"--bogus\"."},
      {{"--out", "x.txt"}, "--out writes what --grab reads: add --grab."},
  };
  for (const Case& c : cases) {
    const RunResult run = RunVestrel(c.arguments, scratch);
    EXPECT_EQ(run.code, 3u) << c.sentence;
    EXPECT_EQ(run.error.substr(0, c.sentence.size() + 4), c.sentence + "\r\n\r\n");
    EXPECT_NE(run.error.find("\r\nExit codes:\r\n"), std::string::npos) << run.error;
    EXPECT_EQ(run.output, "");
  }
  const RunResult help = RunVestrel({"/?"}, scratch);
  EXPECT_EQ(help.code, 0u);
  EXPECT_EQ(help.output.substr(0, 15), "Usage: vestrel ");
  EXPECT_EQ(help.error, "");
}

// Targets that cannot be written: each gives exit code 4 and a sentence, and an earlier file
// stays whole; a path longer than the classic 260 characters is written. A one-page report
// stays at its top, so that every run finds it.
TEST_F(CommandLineE2E, ATargetThatCannotBeWrittenGivesExitCode4AndLeavesAnEarlierFileWhole) {
  ScratchFolder scratch;
  const std::string text = "Exception Information\r\nCode: 0xC0000005\r\n";
  PracticeReport practice(text);
  ASSERT_NE(practice.Window(), nullptr);
  const std::string folder = scratch.Folder("folder");
  const std::string deep_folder = scratch.Folder(std::string(200, 'd'));
  const std::string long_path = scratch.File(std::string(200, 'd') + "\\" + std::string(100, 'r'));
  ASSERT_GT(long_path.size(), size_t{MAX_PATH});
  // Immutable: made so by the test's set-up.
  const std::string locked = WindowsPath(VESTREL_LOCKED_FILE);
  const std::string locked_before = ReadFile(locked);
  ASSERT_FALSE(locked_before.empty()) << "the set-up makes " << locked;
  struct Case {
    std::string out;
    DWORD code;
  } cases[] = {
      {scratch.Path() + "\\missing\\r.txt", 4},
      {folder, 4},
      {"NUL", 4},
      {"COM1", 4},
      {scratch.Path() + "\\" + std::string(300, 'x') + ".txt", 4},  // a name past 255
      {locked, 4},
      {long_path, 0},
  };
  for (const Case& c : cases) {
    const RunResult run = RunVestrel({"--grab", "--out", c.out}, scratch);
    EXPECT_EQ(run.code, c.code) << c.out << ": " << run.error;
    std::printf("--out %s: exit %lu %s\n", c.out.substr(0, 60).c_str(),
                static_cast<unsigned long>(run.code),
                run.error.substr(0, run.error.find('\r')).c_str());
    if (c.code == 0) {
      EXPECT_EQ(ReadFile(c.out), kByteOrderMark + text);
      continue;
    }
    EXPECT_EQ(run.error.substr(0, 13), "Cannot write ") << c.out;
    EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << run.error;
  }
  EXPECT_EQ(ReadFile(locked), locked_before);
  EXPECT_EQ(scratch.Names().size(), 2 + 2 * std::size(cases)) << "no file left half written";
}

// The README's batch file, run by cmd as a double click or "cmd /c" runs it: it finds
// vestrel.com beside itself as "vestrel", waits for it and sees its exit code.
TEST_F(CommandLineE2E, TheReadmesBatchFileSeesTheExitCode) {
  ScratchFolder scratch;
  std::ifstream readme(VESTREL_README);
  std::string batch, line;
  while (std::getline(readme, line) && line != "    @echo off") {
  }
  for (batch = "@echo off\r\n"; std::getline(readme, line) && line.rfind("    ", 0) == 0;)
    batch += line.substr(4) + "\r\n";
  ASSERT_NE(batch.find("vestrel\" --grab"), std::string::npos) << batch;
  const std::string batch_path = scratch.File("save-report.bat");
  WriteFile(batch_path, batch);
  const std::string vestrel_com = scratch.File("vestrel.com");
  ASSERT_TRUE(CopyFileW(Wide(WindowsPath(VESTREL_COM)).c_str(), Wide(vestrel_com).c_str(), FALSE));
  const std::string report = scratch.File("report.txt");
  const std::string cmd = "cmd.exe /c " + Quote(batch_path);

  RunResult run = RunCommand(cmd, scratch);
  EXPECT_EQ(run.code, 2u);
  EXPECT_EQ(run.output, "No report saved (exit code 2).\r\n");
  EXPECT_NE(run.error.find("No window title begins with"), std::string::npos) << run.error;

  const std::string text = "Exception Information\r\nCode: 0xC0000005\r\n";
  PracticeReport practice(text);
  ASSERT_NE(practice.Window(), nullptr);
  run = RunCommand(cmd, scratch);
  EXPECT_EQ(run.code, 0u) << run.error;
  EXPECT_EQ(run.output, "Saved the whole report.\r\n");
  EXPECT_EQ(ReadFile(report), kByteOrderMark + text);
}

// The texts the window remembered from its last search, when no --title or --start is given.
TEST_F(CommandLineE2E, AGrabWithoutTextsTakesTheRememberedOnes) {
  ScratchFolder scratch;
  const std::string title = "Contenu du rapport d'erreur";
  const std::string text = "Informations sur l'exception\r\nCode: 0xC0000005\r\n";
  TSettings settings;
  settings.ReportTitle = title;
  settings.ReportStart = "Informations";
  ASSERT_TRUE(WriteSettingsFile(SettingsFile(), settings).Written);
  PracticeReport practice(text, {"--title", title});
  ASSERT_NE(practice.Window(), nullptr);
  const RunResult run = RunVestrel({"--grab"}, scratch);
  EXPECT_EQ(run.code, 0u) << run.error;
  EXPECT_EQ(run.output, text);
}

// Without --grab vestrel.com starts the window program with the texts given and returns at once.
TEST_F(CommandLineE2E, WithoutGrabTheWindowStartsWithTheTextsGiven) {
  ScratchFolder scratch;
  const std::string title = "Contenu du rapport d'erreur";
  const RunResult run = RunVestrel({"--title", title, "/start", "Informations"}, scratch);
  EXPECT_EQ(run.code, 0u) << run.error;
  HWND window = nullptr;
  ASSERT_TRUE(WaitUntil([&window] {
    window = FindWindowW(L"VestrelMainWindow", L"Vestrel");
    return window != nullptr && IsWindowVisible(window);
  }));
  EXPECT_NE(FindDescendant(window, "Edit", title.c_str()), nullptr);
  EXPECT_NE(FindDescendant(window, "Edit", "Informations"), nullptr);
  DWORD process_id = 0;
  GetWindowThreadProcessId(window, &process_id);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, process_id);
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (process) {
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    CloseHandle(process);
  }
}

}  // namespace
}  // namespace vestrel
