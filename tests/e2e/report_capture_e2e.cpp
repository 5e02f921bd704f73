// The report capture on the real window system: practice-report.exe shows a report window in
// its own process; this process finds it with the locator, harvests it through window messages
// and copies the result to the clipboard, as vestrel.exe does.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/report_capture.h"
#include "app/uwndutl.h"
#include "platform/application.h"
#include "platform/window_system.h"
#include "report_file.h"

namespace vestrel {
namespace {

constexpr DWORD kPollMs = 50;
constexpr DWORD kTimeoutMs = 30000;

// Wine runs programs from Unix paths, CreateProcess needs a Windows one: the Unix root is Z:.
std::string WindowsPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

std::string Quote(const std::string& argument) {
  return "\"" + argument + "\"";
}

struct WindowSearch {
  DWORD process_id;
  std::string title;
  HWND found;
};

BOOL CALLBACK MatchProcessWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char title[1024] = {};
  GetWindowTextA(window, title, sizeof title);
  if (owner != search.process_id || !IsWindowVisible(window) || search.title != title) return TRUE;
  search.found = window;
  return FALSE;
}

// practice-report.exe in its own process; ended on every path when this object goes.
class PracticeReport {
 public:
  explicit PracticeReport(const std::vector<std::string>& arguments) {
    std::string command = Quote(WindowsPath(VESTREL_PRACTICE_REPORT));
    for (const std::string& argument : arguments)
      command += " " + Quote(argument);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process_))
      ADD_FAILURE() << "cannot start " << command << " (error " << GetLastError() << ")";
    else
      CloseHandle(process_.hThread);
  }

  ~PracticeReport() {
    if (!process_.hProcess) return;
    if (!HasEnded(0)) {
      if (window_ && IsWindow(window_)) PostMessageA(window_, WM_CLOSE, 0, 0);
      if (!HasEnded(5000)) TerminateProcess(process_.hProcess, 1);
    }
    CloseHandle(process_.hProcess);
  }

  // Polls the top-level windows every 50 ms until this process shows one with the title.
  HWND WaitForWindow(const std::string& title) {
    const DWORD start = GetTickCount();
    while (process_.hProcess && GetTickCount() - start < kTimeoutMs) {
      WindowSearch search{process_.dwProcessId, title, nullptr};
      EnumWindows(MatchProcessWindow, reinterpret_cast<LPARAM>(&search));
      if (search.found) return window_ = search.found;
      if (HasEnded(kPollMs)) break;
    }
    ADD_FAILURE() << "no window \"" << title << "\" from practice-report.exe";
    return nullptr;
  }

  bool HasEnded(DWORD wait_ms) {
    return WaitForSingleObject(process_.hProcess, wait_ms) == WAIT_OBJECT_0;
  }

  DWORD ExitCode() {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
};

// Numbered lines, the first being first_line, written with CR LF, lone CR and lone LF in turn.
std::vector<std::string> NumberedLines(const std::string& first_line, int count) {
  std::vector<std::string> lines{first_line};
  for (int i = 1; i < count; ++i) {
    char line[80];
    std::snprintf(line, sizeof line, "Line %04d of the practice report, address 0x%08X", i,
                  0x401000 + i * 0x24);
    lines.push_back(line);
  }
  return lines;
}

std::string WithMixedBreaks(const std::vector<std::string>& lines) {
  const char* breaks[] = {"\r\n", "\r", "\n"};
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i)
    text += lines[i] + breaks[i % 3];
  return text;
}

HWnd ToHandle(HWND window) {
  return static_cast<HWnd>(reinterpret_cast<uintptr_t>(window));
}

TEST(ReportCaptureE2E, LongReportWithMixedBreaksComesBackWholeAndGoesToTheClipboard) {
  const auto lines = NumberedLines("Exception Information", 7 * 60);
  ReportFile report(WithMixedBreaks(lines));
  PracticeReport practice(
      {"--report", report.Path(), "--lines-per-page", "7", "--line-break", "mixed"});
  HWND window = practice.WaitForWindow("Error Report Contents");
  ASSERT_NE(window, nullptr);

  TCaptureViewState view;
  TReportCapture capture(SystemWindows(), view);
  capture.LocateReport();
  ASSERT_EQ(capture.Search().TopLevelWnd, ToHandle(window));
  ASSERT_TRUE(view.GrabBtnEnabled);
  EXPECT_EQ(view.TopLevEdit, FormatWndHandle(ToHandle(window)));
  EXPECT_EQ(view.StaticWndEdit.size(), 9u);
  EXPECT_EQ(view.ScrollerEdit.size(), 9u);
  EXPECT_NE(GetParent(window), reinterpret_cast<HWND>(capture.Search().ReportStaticWnd))
      << "the report control lies below an inner panel";

  capture.HarvestReport();
  const std::string& text = capture.GrabbedText();
  EXPECT_EQ(text, JoinedWithCrLf(lines, lines.size()));
  EXPECT_EQ(view.Memo1, text);
  EXPECT_TRUE(view.CopyBtnEnabled);
  // Every break is CR LF: no lone CR or LF anywhere.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      ASSERT_EQ(text[i + 1], '\n') << "at " << i;
    } else if (text[i] == '\n') {
      ASSERT_EQ(text[i - 1], '\r') << "at " << i;
    }
  }

  TClipboard(SystemWindows().Clipboard()).SetAsText("something else");
  capture.CopyGrabbedText();
  EXPECT_EQ(TClipboard(SystemWindows().Clipboard()).AsText(), text);
}

TEST(ReportCaptureE2E, TranslatedTitleAndStartTextAreFoundOnceTheSearchTextsAreChanged) {
  const std::string title = "Contenu du rapport d'erreur";
  const std::string start = "Informations sur l'exception";
  const auto lines = NumberedLines(start + " (code 0xc0000005)", 25);
  ReportFile report(WithMixedBreaks(lines));
  PracticeReport practice({"--title", title, "--report", report.Path(), "--lines-per-page", "10"});
  HWND window = practice.WaitForWindow(title);
  ASSERT_NE(window, nullptr);

  TCaptureViewState view;
  TReportCapture capture(SystemWindows(), view);
  capture.LocateReport();
  EXPECT_EQ(capture.Search().TopLevelWnd, 0u);
  EXPECT_FALSE(view.GrabBtnEnabled);

  view = TCaptureViewState();
  view.RepEdit = title.substr(0, 17);  // "Contenu du rappor": a beginning is enough
  capture.LocateReport();
  EXPECT_EQ(capture.Search().TopLevelWnd, ToHandle(window));
  EXPECT_EQ(capture.Search().ReportStaticWnd, 0u) << "the English start text finds no control";
  EXPECT_FALSE(view.GrabBtnEnabled);

  view = TCaptureViewState();
  view.RepEdit = title;
  view.RepStartEdit = start;
  capture.LocateReport();
  ASSERT_TRUE(view.GrabBtnEnabled);
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), JoinedWithCrLf(lines, lines.size()));
}

TEST(ReportCaptureE2E, WindowClosingMidHarvestGivesThePagesReadSoFar) {
  const auto lines = NumberedLines("Exception Information", 5 * 12);
  ReportFile report(WithMixedBreaks(lines));
  PracticeReport practice(
      {"--report", report.Path(), "--lines-per-page", "5", "--close-after", "4"});
  ASSERT_NE(practice.WaitForWindow("Error Report Contents"), nullptr);

  TCaptureViewState view;
  TReportCapture capture(SystemWindows(), view);
  capture.LocateReport();
  ASSERT_TRUE(view.GrabBtnEnabled);
  capture.HarvestReport();
  EXPECT_EQ(capture.GrabbedText(), JoinedWithCrLf(lines, 4 * 5));
  EXPECT_TRUE(view.CopyBtnEnabled);

  ASSERT_TRUE(practice.HasEnded(kTimeoutMs));
  EXPECT_EQ(practice.ExitCode(), 0u);
}

// Limits lowered for the test: the page limit and the size limit each cut a report that goes on,
// the Page Down after the last read is sent, and the user is told after the memo is filled.
TEST(ReportCaptureE2E, AHarvestCutByItsLimitsKeepsThePagesReadAndSaysSo) {
  const auto lines = NumberedLines("Exception Information", 10 * 4);
  ReportFile report(JoinedWithCrLf(lines, lines.size()));
  const std::string one_page = JoinedWithCrLf(lines, 4);
  struct Case {
    const char* what;
    THarvestLimits limits;
    int pages;  // kept
    int shown;  // the page the report shows afterwards (1-based)
    const char* message;
  } cases[] = {
      {"page limit",
       {3, int64_t{256} << 20},
       3,
       4,
       "Cut after 3 pages: Grab reads at most 3 pages, 256 MiB."},
      // Two pages and a half fit: the third page is read (cut), left out, and paged past.
      {"size limit", {100000, static_cast<int64_t>(one_page.size() * 5 / 2)}, 2, 4, nullptr},
  };
  for (const Case& c : cases) {
    PracticeReport practice({"--report", report.Path(), "--lines-per-page", "4"});
    ASSERT_NE(practice.WaitForWindow("Error Report Contents"), nullptr) << c.what;

    TCaptureViewState view;
    TReportCapture capture(SystemWindows(), view);
    capture.SetHarvestLimits(c.limits);
    capture.LocateReport();
    ASSERT_TRUE(view.GrabBtnEnabled) << c.what;
    capture.HarvestReport();

    const std::string expected = JoinedWithCrLf(lines, static_cast<size_t>(c.pages) * 4);
    EXPECT_EQ(capture.GrabbedText(), expected) << c.what;
    EXPECT_EQ(view.Memo1, expected) << c.what;
    EXPECT_TRUE(view.CopyBtnEnabled) << c.what;
    if (c.message)
      EXPECT_EQ(view.Status, c.message);
    else
      EXPECT_EQ(view.Status.find("Cut after " + std::to_string(c.pages) + " pages"), 0u)
          << view.Status;
    // The report went on to the page after the last one read.
    EXPECT_EQ(WndText(SystemWindows(), capture.Search().ReportStaticWnd).substr(0, 13),
              lines[static_cast<size_t>(c.shown - 1) * 4].substr(0, 13))
        << c.what;
  }
}

}  // namespace
}  // namespace vestrel
