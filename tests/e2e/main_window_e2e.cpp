// vestrel.exe driven from another process through its windows: its state and place after the
// start, and Find Report, Grab and Copy against practice-report.exe showing a 30-page report.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_form_layout.h"
#include "app/report_locator.h"
#include "app/res_picture.h"
#include "app/uwndutl.h"
#include "app/window_placement.h"
#include "platform/bitmap.h"
#include "platform/screen.h"
#include "platform/unicode_text.h"
#include "platform/window_system.h"
#include "report_file.h"
#include "screenshot.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

HWnd ToHandle(HWND window) {
  return static_cast<HWnd>(reinterpret_cast<uintptr_t>(window));
}

bool HasStyle(HWND window, LONG style) {
  return (GetWindowLongA(window, GWL_STYLE) & style) == style;
}

::testing::AssertionResult IsHandleText(const std::string& text) {
  bool ok = text.size() == 9 && text[0] == '$';
  for (size_t i = 1; ok && i < text.size(); ++i)
    ok = (text[i] >= '0' && text[i] <= '9') || (text[i] >= 'A' && text[i] <= 'F');
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" is not a handle";
}

// The "after start" row: Grab and Copy disabled, "-" in the handle edits, the memo empty.
void ExpectStartState(const TVestrelControls& c) {
  EXPECT_FALSE(IsWindowEnabled(c.GrabBtn));
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  EXPECT_EQ(c.Handles(), "- - -");
  EXPECT_EQ(Text(c.Memo1), "");
}

// Clicks a disabled button twice over: as the button gets a click (BM_CLICK), and as the
// notice its parent gets of one (WM_COMMAND with BN_CLICKED), which anyone can send.
void ClickDisabled(HWND button) {
  EXPECT_FALSE(IsWindowEnabled(button));
  Click(button);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeoutA(
      GetParent(button), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
      reinterpret_cast<LPARAM>(button), SMTO_ABORTIFHUNG, kDriverTimeoutMs, &result));
}

// UTF-8 text as the system's own conversion gives it in the ANSI code page (with best fit),
// as the A messages of a Unicode window do.
std::string SystemAnsi(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  const auto* data = reinterpret_cast<const wchar_t*>(wide.data());
  const int length = static_cast<int>(wide.size());
  const int size = WideCharToMultiByte(CP_ACP, 0, data, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, data, length, &out[0], size, nullptr, nullptr);
  return out;
}

std::vector<std::string> ReportLines(const std::string& first_line, int count) {
  return FrameLines(first_line, count, 3);
}

TEST(MainWindowE2E, AfterStartTheWindowIsCentredFitsTheScreenAndShowsTheStartState) {
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  ExpectStartState(c);

  // Caption, system menu and minimise box, no maximise box, a sizeable border.
  EXPECT_EQ(Text(c.Main), "Vestrel");
  EXPECT_TRUE(HasStyle(c.Main, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME));
  EXPECT_FALSE(HasStyle(c.Main, WS_MAXIMIZEBOX));

  // Cut to what the screen offers and centred on the whole screen.
  RECT bounds;
  GetWindowRect(c.Main, &bounds);
  const TRect expected = PlaceMainWindow(SystemScreen(), 560, 685);
  EXPECT_EQ(bounds.left, expected.Left);
  EXPECT_EQ(bounds.top, expected.Top);
  EXPECT_EQ(bounds.right, expected.Right);
  EXPECT_EQ(bounds.bottom, expected.Bottom);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  std::printf("screen %d x %d, window at %ld, %ld, %ld x %ld\n", screen_width, screen_height,
              bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (screen_width == 1024 && screen_height == 768) {
    // Xvfb has no task bar: the work area is the whole screen, and the window keeps its size.
    EXPECT_EQ(bounds.left, 232);
    EXPECT_EQ(bounds.top, 41);
    EXPECT_EQ(bounds.right - bounds.left, 560);
    EXPECT_EQ(bounds.bottom - bounds.top, 685);
  }

  // The credit panel along the bottom, the scroll box over the rest; all of the content fits,
  // so the box shows no scroll bars.
  RECT client;
  GetClientRect(c.Main, &client);
  const RECT credit = RectIn(c.CreditPanel, c.Main);
  EXPECT_EQ(credit.bottom - credit.top, 32);
  EXPECT_EQ(credit.bottom, client.bottom);
  EXPECT_EQ(credit.right - credit.left, client.right);
  const RECT box = RectIn(c.ScrollBox, c.Main);
  EXPECT_EQ(box.bottom, credit.top);
  if (client.bottom - 32 >= 621 && client.right >= 545) {
    EXPECT_FALSE(HasStyle(c.ScrollBox, WS_VSCROLL));
    EXPECT_FALSE(HasStyle(c.ScrollBox, WS_HSCROLL));
  }
  const RECT content = RectIn(c.Content, c.ScrollBox);
  EXPECT_EQ(content.right - content.left, 545);
  EXPECT_EQ(content.bottom - content.top, 621);

  // Places and sizes, on the content panel or in the group box.
  struct Place {
    const char* name;
    HWND control;
    HWND parent;
    RECT rect;  // left, top, right, bottom
  } places[] = {
      {"RepEdit", c.RepEdit, c.Content, {96, 199, 96 + 177, 199 + 24}},
      {"RepStartEdit", c.RepStartEdit, c.Content, {360, 199, 360 + 169, 199 + 24}},
      {"Button1", c.Button1, c.Content, {160, 275, 160 + 230, 275 + 24}},
      {"GroupBox1", c.GroupBox, c.Content, {24, 305, 24 + 505, 305 + 99}},
      {"TopLevEdit", c.TopLevEdit, c.GroupBox, {160, 25, 160 + 121, 25 + 24}},
      {"StaticWndEdit", c.StaticWndEdit, c.GroupBox, {160, 62, 160 + 121, 62 + 24}},
      {"ScrollerEdit", c.ScrollerEdit, c.GroupBox, {360, 45, 360 + 121, 45 + 24}},
      {"GrabBtn", c.GrabBtn, c.Content, {160, 427, 160 + 230, 427 + 25}},
      {"Memo1", c.Memo1, c.Content, {19, 462, 19 + 508, 462 + 117}},
      {"CopyBtn", c.CopyBtn, c.Content, {160, 588, 160 + 230, 588 + 25}},
  };
  for (const Place& place : places) {
    EXPECT_EQ(GetParent(place.control), place.parent) << place.name;
    const RECT rect = RectIn(place.control, place.parent);
    EXPECT_EQ(rect.left, place.rect.left) << place.name;
    EXPECT_EQ(rect.top, place.rect.top) << place.name;
    EXPECT_EQ(rect.right, place.rect.right) << place.name;
    EXPECT_EQ(rect.bottom, place.rect.bottom) << place.name;
  }
  const RECT link = RectIn(c.Link, c.Content);
  EXPECT_EQ(link.left, 437);
  EXPECT_EQ(link.top, 241);

  // The memo: read-only, vertical scroll bar, no word wrap; the handle edits read-only; the
  // link answers clicks.
  EXPECT_TRUE(HasStyle(c.Memo1, ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOHSCROLL));
  for (HWND edit : {c.TopLevEdit, c.StaticWndEdit, c.ScrollerEdit})
    EXPECT_TRUE(HasStyle(edit, ES_READONLY));
  EXPECT_FALSE(HasStyle(c.RepEdit, ES_READONLY));
  EXPECT_TRUE(HasStyle(c.Link, SS_NOTIFY));
}

// The control table's bounds of a control.
TRect LayoutBounds(const char* name) {
  for (const TControlRow& row : MainFormControls())
    if (std::string(row.Name) == name) return row.Bounds;
  ADD_FAILURE() << "no control " << name;
  return {};
}

// How many pixels of the picture's part that rect (on the screen) can show are shown exactly.
struct PictureMatch {
  size_t Compared = 0;
  size_t Equal = 0;
  size_t Red = 0;  // of the equal ones, pure red: the picture's marks
};

PictureMatch MatchOnScreen(const RECT& rect, TBitmap& picture) {
  PictureMatch match;
  const std::vector<uint8_t> screen = ScreenPixels(rect);
  if (screen.empty()) return match;
  const int width = rect.right - rect.left;
  const int shown_width = std::min(width, picture.GetWidth());
  const int shown_height = std::min<int>(rect.bottom - rect.top, picture.GetHeight());
  for (int y = 0; y < shown_height; ++y) {
    for (int x = 0; x < shown_width; ++x) {
      const uint8_t* bgr = &screen[(static_cast<size_t>(y) * width + x) * 3];
      const TColor expected = picture.GetPixel(x, y);
      ++match.Compared;
      if (bgr[0] == GetBValue(expected) && bgr[1] == GetGValue(expected) &&
          bgr[2] == GetRValue(expected)) {
        ++match.Equal;
        match.Red += expected == RGB(255, 0, 0);
      }
    }
  }
  return match;
}

// Each image control shows its picture from the top-left corner, at the picture's own size and
// cut at the control's edges: what the screen shows is the picture's top-left part, pixel for
// pixel (a few pixels may differ, should anything cross the screen meanwhile).
TEST(MainWindowE2E, InstructionPicturesShowInTheirFramesCutAtTheEdges) {
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();

  std::vector<HWND> images;
  for (HWND window : Descendants(c.Content))
    if (ClassName(window) == "VestrelImage") images.push_back(window);
  ASSERT_EQ(images.size(), 3u);

  const struct {
    const char* frame;
    const char* resource;
    int width, height;  // of the control
  } pictures[] = {
      {"ImagePre1Frame", "SShotPre1", 279, 25},
      {"ImagePre2Frame", "SShotPre2", 279, 25},
      {"SShotFrame", "SShot", 189, 101},
  };
  for (const auto& picture : pictures) {
    // The image control inside this frame.
    const TRect frame = LayoutBounds(picture.frame);
    HWND image = nullptr;
    for (HWND candidate : images) {
      const RECT at = RectIn(GetParent(candidate), c.Content);
      if (at.left == frame.Left && at.top == frame.Top) image = candidate;
    }
    ASSERT_NE(image, nullptr) << picture.frame;
    RECT rect;
    ASSERT_TRUE(GetWindowRect(image, &rect));
    EXPECT_EQ(rect.right - rect.left, picture.width) << picture.resource;
    EXPECT_EQ(rect.bottom - rect.top, picture.height) << picture.resource;

    TBitmap expected;
    LoadResPicture(picture.resource, expected, ProgramResources());
    ASSERT_FALSE(expected.GetEmpty()) << picture.resource;
    PictureMatch match;
    WaitUntil(
        [&] {
          match = MatchOnScreen(rect, expected);
          return match.Compared > 0 && match.Equal * 100 >= match.Compared * 99;
        },
        10000);
    std::printf("%s: %zu of %zu pixels as in the picture, %zu of them red\n", picture.resource,
                match.Equal, match.Compared, match.Red);
    EXPECT_EQ(match.Compared, static_cast<size_t>(std::min(picture.width, expected.GetWidth()) *
                                                  std::min(picture.height, expected.GetHeight())))
        << picture.resource;
    EXPECT_GE(match.Equal * 100, match.Compared * 99) << picture.resource;
    EXPECT_GT(match.Red, 40u) << picture.resource << ": its red marks are in view";
  }
}

// A string of the version resource's English (United States, Windows Latin 1) block.
std::string VersionString(const std::vector<char>& block, const char* name) {
  const std::string path = std::string("\\StringFileInfo\\040904E4\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), path.c_str(), &value, &length) || !value) return {};
  return std::string(static_cast<const char*>(value));
}

TEST(MainWindowE2E, ProgramCarriesItsIconManifestAndVersion) {
  const std::string exe = VestrelExePath();
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << exe;
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(14)), nullptr)
      << "icon group 1";
  HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_NE(manifest, nullptr) << "manifest 1";
  const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                         SizeofResource(module, manifest));
  EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
  // Per-monitor aware, with the older setting for systems before Windows 10.
  EXPECT_NE(text.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(text.find(">true/pm</dpiAware>"), std::string::npos);
  FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoA(exe.c_str(), 0, size, block.data()));
  EXPECT_EQ(VersionString(block, "ProductName"), "Vestrel");
  EXPECT_EQ(VersionString(block, "OriginalFilename"), "vestrel.exe");
  EXPECT_EQ(VersionString(block, "FileVersion"), "1.0.0.0");
}

TEST(MainWindowE2E, FindGrabAndCopyAThirtyPageReport) {
  // 30 pages of 12 lines, with mixed line breaks.
  const auto lines = ReportLines("Exception Information", 30 * 12);
  const std::string expected = JoinedWithCrLf(lines, lines.size());
  std::string report_text;
  const char* breaks[] = {"\r\n", "\r", "\n"};
  for (size_t i = 0; i < lines.size(); ++i)
    report_text += lines[i] + breaks[i % 3];
  ReportFile report(report_text);
  TChildProcess practice(VESTREL_PRACTICE_REPORT,
                         {"--report", report.Path(), "--lines-per-page", "12"});
  HWND report_window = practice.WaitForWindow(nullptr, "Error Report Contents");
  ASSERT_NE(report_window, nullptr);

  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  ExpectStartState(c);

  // Grab and Copy are disabled: clicks on them run nothing (a Grab would enable Copy).
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("something else");
  ClickDisabled(c.GrabBtn);
  ClickDisabled(c.CopyBtn);
  ExpectStartState(c);
  EXPECT_EQ(clipboard.AsText(), "something else");

  // Find Report: three handles, Grab enabled.
  ASSERT_TRUE(Click(c.Button1));
  EXPECT_EQ(Text(c.TopLevEdit), FormatWndHandle(ToHandle(report_window)));
  EXPECT_TRUE(IsHandleText(Text(c.StaticWndEdit)));
  EXPECT_TRUE(IsHandleText(Text(c.ScrollerEdit)));
  ASSERT_TRUE(IsWindowEnabled(c.GrabBtn));
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  EXPECT_EQ(Text(c.Memo1), "");

  // Grab: the whole report in the memo, every line ending in CR LF; Copy enabled.
  ASSERT_TRUE(GrabAndWait(c));
  EXPECT_EQ(Text(c.Memo1), expected);
  EXPECT_EQ(Text(c.CreditPanel).rfind("Read 30 pages, ", 0), 0u)
      << "a whole report: its count; " << Text(c.CreditPanel);
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));
  EXPECT_TRUE(IsWindowEnabled(c.GrabBtn));

  SetWindowPos(report_window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Sleep(500);  // let it paint
  // A run at another pixel density names its own screenshot.
  const char* other = std::getenv("VESTREL_SCREENSHOT");
  const std::string screenshot = WindowsPath(other && *other ? other : VESTREL_SCREENSHOT);
  EXPECT_TRUE(SaveWindowScreenshot(c.Main, screenshot)) << screenshot;

  // Tab visits every focus stop in order; with Grab and Copy enabled it is a cycle of nine.
  const std::vector<HWND> order{c.RepEdit,    c.RepStartEdit,  c.Button1,
                                c.TopLevEdit, c.StaticWndEdit, c.ScrollerEdit,
                                c.GrabBtn,    c.Memo1,         c.CopyBtn};
  HWND focus = FocusedWindow(c.Main);
  size_t at = 0;
  while (at < order.size() && order[at] != focus)
    ++at;
  ASSERT_LT(at, order.size()) << "the focus is on no focus stop";
  for (size_t step = 1; step <= order.size(); ++step) {
    focus = PressTab(c.Main);
    EXPECT_EQ(focus, order[(at + step) % order.size()]) << "after Tab number " << step;
  }

  // Copy: exactly the harvested text on the clipboard.
  clipboard.SetAsText("something else");
  ASSERT_TRUE(Click(c.CopyBtn));
  EXPECT_EQ(clipboard.AsText(), expected);

  // Find Report again: the memo emptied and Copy disabled. The report now shows its last page,
  // which does not begin with the start text: only the report window is found.
  ASSERT_TRUE(Click(c.Button1));
  EXPECT_EQ(Text(c.Memo1), "");
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  EXPECT_EQ(Text(c.TopLevEdit), FormatWndHandle(ToHandle(report_window)));
  EXPECT_EQ(Text(c.StaticWndEdit), "-");
  EXPECT_FALSE(IsWindowEnabled(c.GrabBtn));

  // A title that no window has: nothing is found.
  ASSERT_TRUE(SetText(c.RepEdit, "No window has this title"));
  ASSERT_TRUE(Click(c.Button1));
  EXPECT_EQ(c.Handles(), "- - -");
  EXPECT_FALSE(IsWindowEnabled(c.GrabBtn));
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  EXPECT_EQ(clipboard.AsText(), expected) << "Copy was not run again";

  // Disabled again, Copy runs nothing though the grabbed text is still there, and Grab runs
  // nothing either (a Grab would enable Copy).
  clipboard.SetAsText("something else");
  ClickDisabled(c.CopyBtn);
  ClickDisabled(c.GrabBtn);
  EXPECT_EQ(clipboard.AsText(), "something else");
  EXPECT_FALSE(IsWindowEnabled(c.CopyBtn));
  EXPECT_EQ(Text(c.Memo1), "");

  // The program ends when its window closes.
  PostMessageA(c.Main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vestrel.Process().HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(vestrel.Process().ExitCode(), 0u);
}

// The report window's thread hangs at the Page Down on its third page: Grab ends within the time
// limit, keeps the three pages, says so in the status line, and the main window goes on.
TEST(MainWindowE2E, GrabEndsWhenTheReportWindowStopsAnsweringAndKeepsThePagesRead) {
  const auto lines = ReportLines("Exception Information", 6 * 5);
  const std::string report_text = JoinedWithCrLf(lines, lines.size());
  const std::string expected = JoinedWithCrLf(lines, 3 * 5);
  ReportFile report(report_text);
  TChildProcess practice(VESTREL_PRACTICE_REPORT,
                         {"--report", report.Path(), "--lines-per-page", "5", "--hang-after", "3"});
  ASSERT_NE(practice.WaitForWindow(nullptr, "Error Report Contents"), nullptr);

  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  ASSERT_TRUE(Click(c.Button1));
  ASSERT_TRUE(IsWindowEnabled(c.GrabBtn));

  const DWORD start = GetTickCount();
  ASSERT_TRUE(GrabAndWait(c, kWndAnswerTimeoutMs + 10000));
  const DWORD elapsed = GetTickCount() - start;
  std::printf("Grab ended after %lu ms (time limit %u ms)\n", elapsed, kWndAnswerTimeoutMs);
  EXPECT_LT(elapsed, kWndAnswerTimeoutMs + 5000);
  EXPECT_EQ(Text(c.CreditPanel), "The report window did not answer after 3 pages.");
  EXPECT_TRUE(vestrel.Process().TopLevelWindows().size() == 1) << "no message box";

  // The memo holds the pages before the hang, and Copy is enabled.
  EXPECT_EQ(Text(c.Memo1), expected);
  EXPECT_TRUE(IsWindowEnabled(c.CopyBtn));

  // The main window answers at once, while the report window still hangs.
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("something else");
  const DWORD copy_start = GetTickCount();
  ASSERT_TRUE(Click(c.CopyBtn));
  EXPECT_LT(GetTickCount() - copy_start, 2000u);
  EXPECT_EQ(clipboard.AsText(), expected);
  EXPECT_EQ(clipboard.AsUnicodeText(), expected);

  PostMessageA(c.Main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vestrel.Process().HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(vestrel.Process().ExitCode(), 0u);
}

// A report in Cyrillic, CJK and with an emoji (a surrogate pair) comes back exactly in the memo
// and as the clipboard's Unicode text. The memo's ANSI text is the system's conversion of it,
// the clipboard's ANSI text Vestrel's own (no best fit). Text that the ANSI code page holds
// (the umlauts) is the same in both.
TEST(MainWindowE2E, EveryCharacterOfAUnicodeReportReachesTheMemoAndTheClipboard) {
  const std::vector<std::string> lines{
      "Exception Information",   "Модуль: отчёт.dll",
      "模块: 报告.dll 例外情報", "Emoji: \xF0\x9F\x98\x80 \xF0\x9F\x92\xA5",
      "Käfer Öl Grüße",          "Frame 001: 0x00401A2B",
  };
  ReportFile report(JoinedWithCrLf(lines, lines.size()));
  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--report", report.Path(), "--lines-per-page",
                                                   "2", "--encoding", "utf8"});
  ASSERT_NE(practice.WaitForWindow(nullptr, "Error Report Contents"), nullptr);

  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  ASSERT_TRUE(Click(c.Button1));
  ASSERT_TRUE(IsWindowEnabled(c.GrabBtn));
  ASSERT_TRUE(GrabAndWait(c));
  const std::string expected = JoinedWithCrLf(lines, lines.size());
  EXPECT_EQ(Utf16ToUtf8(UnicodeText(c.Memo1)), expected);
  // What a reader of the memo's ANSI text gets.
  EXPECT_EQ(Text(c.Memo1), SystemAnsi(expected));

  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("something else");
  ASSERT_TRUE(Click(c.CopyBtn));
  EXPECT_EQ(clipboard.AsUnicodeText(), expected);
  const std::string ansi = clipboard.AsText();
  EXPECT_EQ(ansi, Utf8ToAnsi(expected));
  EXPECT_NE(ansi.find("K\xE4"
                      "fer \xD6l Gr\xFC\xDF"
                      "e\r\n"),
            std::string::npos)
      << "Windows-1252 text is kept byte for byte";
  EXPECT_EQ(ansi.find("\xD0"), std::string::npos) << "no UTF-8 in the ANSI text";

  PostMessageA(c.Main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vestrel.Process().HasEnded(kDriverTimeoutMs));
}

}  // namespace
}  // namespace vestrel
