// The finder as a user drags it (SendInput mouse input) from vestrel.exe onto practice-report.exe,
// whose report window is titled and written in Russian: Esc mid-drag and a drop on Vestrel
// itself change nothing; a drop on the report text fills both search texts, finds the three
// handles and Grab reads the report exactly; the outline leaves no mark. Screenshots of the
// finder and of a drag in progress go to the build folder, named after the density (the test
// also runs in the 144-dpi prefix).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/capture_view.h"
#include "app/main_form_layout.h"
#include "app/report_locator.h"
#include "app/report_pick.h"
#include "platform/unicode_text.h"
#include "report_file.h"
#include "screenshot.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

const std::string kTitle = "Содержимое отчёта об ошибке";  // "Error Report Contents"
// Longer than the 64 characters the finder takes.
const std::string kFirstLine =
    "Сведения об исключении: код 0xc0000005 по адресу 0x0000000000401a2b в потоке 0";

int ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi;
}

std::string ScreenshotPath(const char* what) {
  return std::string(VESTREL_SCREENSHOT_DIR) + "/vestrel-" + what + "-" +
         std::to_string(ScreenDpi()) + "dpi.png";
}

POINT Centre(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// One mouse event at an absolute point of the desktop, as a user's mouse gives it.
bool Mouse(POINT point, DWORD buttons = 0) {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(point.x - left, 65535, width - 1);
  input.mi.dy = MulDiv(point.y - top, 65535, height - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK | buttons;
  const bool sent = SendInput(1, &input, sizeof input) == 1;
  Sleep(30);
  return sent;
}

// Presses the left button on from and moves it to to in steps, holding it there.
bool DragTo(POINT from, POINT to) {
  if (!Mouse(from) || !Mouse(from, MOUSEEVENTF_LEFTDOWN)) return false;
  Sleep(100);
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    const POINT step{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
    if (!Mouse(step)) return false;
  }
  return true;
}

bool Release(POINT at) {
  return Mouse(at, MOUSEEVENTF_LEFTUP);
}

bool PressEscape() {
  INPUT keys[2] = {};
  for (INPUT& key : keys) {
    key.type = INPUT_KEYBOARD;
    key.ki.wVk = VK_ESCAPE;
  }
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  const bool sent = SendInput(2, keys, sizeof(INPUT)) == 2;
  Sleep(100);
  return sent;
}

// A visible top-level window of the process of the class (the finder's outline, a tooltip).
HWND VisibleWindowOf(TChildProcess& process, const char* class_name) {
  for (HWND window : process.TopLevelWindows()) {
    if (ClassName(window) == class_name) return window;
  }
  return nullptr;
}

HWND VisibleOutline(TChildProcess& vestrel) {
  return VisibleWindowOf(vestrel, "VestrelFinderOutline");
}

// What a user sees of the report window where Vestrel's window does not cover it.
RECT UncoveredReport(HWND report, HWND main) {
  RECT rect, cover;
  GetWindowRect(report, &rect);
  GetWindowRect(main, &cover);
  if (cover.left < rect.right && cover.left > rect.left) rect.right = cover.left;
  return rect;
}

std::string Status(const TVestrelControls& c) {
  return Utf16ToUtf8(UnicodeText(c.CreditPanel));
}

TEST(FinderE2E, DraggedOntoTheReportTextItFillsBothTextsFindsAndGrabsTheReport) {
  const std::vector<std::string> lines = FrameLines(kFirstLine, 30, 2);
  const std::string report_text = JoinedWithCrLf(lines, lines.size());
  ReportFile file(report_text);
  TChildProcess practice(VESTREL_PRACTICE_REPORT,
                         {"--title", kTitle, "--report", file.Path(), "--encoding", "utf8"});
  HWND report = nullptr;
  ASSERT_TRUE(WaitUntil([&] {
    const auto windows = practice.TopLevelWindows();
    if (!windows.empty()) report = windows.front();
    return report != nullptr || practice.HasEnded();
  }));
  ASSERT_NE(report, nullptr);
  const std::u16string first_line = Utf8ToUtf16(kFirstLine);
  HWND report_text_control = nullptr;
  for (HWND window : Descendants(report)) {
    if (ClassName(window) == "Static" &&
        UnicodeText(window).compare(0, first_line.size(), first_line) == 0)
      report_text_control = window;
  }
  ASSERT_NE(report_text_control, nullptr);

  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();
  HWND finder = FindDescendant(c.Main, "VestrelWindowFinder");
  ASSERT_NE(finder, nullptr);
  EXPECT_EQ(Text(finder), "Pick the report window");

  // Side by side: the report at the top left, Vestrel to its right (over the report's right
  // edge where the screen is narrow), in front.
  RECT report_rect, main_rect;
  GetWindowRect(report, &report_rect);
  GetWindowRect(c.Main, &main_rect);
  const int screen_width = GetSystemMetrics(SM_CXSCREEN);
  const int main_width = main_rect.right - main_rect.left;
  const int report_width = report_rect.right - report_rect.left;
  const int main_left = std::min(report_width + 16, screen_width - main_width);
  SetWindowPos(report, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(c.Main, HWND_TOP, main_left, 0, 0, 0, SWP_NOSIZE);
  SetForegroundWindow(c.Main);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == c.Main; }, 5000));
  Sleep(500);  // both painted
  const POINT on_finder = Centre(finder);
  POINT on_text = Centre(report_text_control);
  const RECT uncovered = UncoveredReport(report, c.Main);
  on_text.x = std::min<LONG>(on_text.x, (uncovered.left + uncovered.right) / 2);
  const std::vector<uint8_t> report_before = ScreenPixels(uncovered);
  ASSERT_FALSE(report_before.empty());
  {
    // Resting on the finder, the mouse brings up its tooltip; the screenshot shows both.
    ASSERT_TRUE(Mouse(on_finder));
    HWND tooltip = nullptr;
    EXPECT_TRUE(WaitUntil(
        [&] { return (tooltip = VisibleWindowOf(vestrel.Process(), "tooltips_class32")); }, 5000));
    Sleep(300);  // painted
    RECT around = RectIn(finder, nullptr);
    const RECT button = RectIn(c.Button1, nullptr);
    const int margin = MulDiv(8, ScreenDpi(), 96);
    around = RECT{button.left - margin, button.top - margin, around.right + margin,
                  around.bottom + margin};
    RECT tip{};
    if (tooltip && GetWindowRect(tooltip, &tip)) UnionRect(&around, &around, &tip);
    EXPECT_TRUE(SaveScreenshot(around, ScreenshotPath("finder")));
  }
  const std::string credit = Status(c);

  // Esc mid-drag: the outline and the name go, nothing else changes.
  const std::string hover =
      kTitle + ": " + Utf16ToUtf8(FirstLineStart(first_line, kPickedStartLength));
  ASSERT_TRUE(DragTo(on_finder, on_text));
  EXPECT_TRUE(WaitUntil([&] { return Status(c) == hover; }, 5000)) << Status(c);
  HWND outline = VisibleOutline(vestrel.Process());
  ASSERT_NE(outline, nullptr);
  RECT outline_rect, report_now;
  GetWindowRect(outline, &outline_rect);
  GetWindowRect(report, &report_now);
  EXPECT_TRUE(EqualRect(&outline_rect, &report_now));
  {
    RECT main_now, both;
    GetWindowRect(c.Main, &main_now);
    UnionRect(&both, &report_now, &main_now);
    EXPECT_TRUE(SaveScreenshot(both, ScreenshotPath("finder-drag")));
  }
  ASSERT_TRUE(PressEscape());
  ASSERT_TRUE(Release(on_text));
  Sleep(300);
  EXPECT_EQ(VisibleOutline(vestrel.Process()), nullptr);
  EXPECT_EQ(Text(c.RepEdit), kDefaultReportTitle);
  EXPECT_EQ(Text(c.RepStartEdit), kDefaultReportStart);
  EXPECT_EQ(c.Handles(), "- - -");
  EXPECT_EQ(Status(c), credit);

  // Dropped on Vestrel itself, or on the screen's background below the report: nothing
  // changes either.
  const POINT on_background{report_now.left + 20, report_now.bottom + 40};
  for (const POINT& drop : {Centre(c.Memo1), on_background}) {
    ASSERT_TRUE(DragTo(on_finder, drop));
    EXPECT_EQ(VisibleOutline(vestrel.Process()), nullptr);
    ASSERT_TRUE(Release(drop));
    Sleep(300);
    EXPECT_EQ(Text(c.RepEdit), kDefaultReportTitle);
    EXPECT_EQ(c.Handles(), "- - -");
    EXPECT_EQ(Status(c), credit);
  }

  // Dropped on the report text: both texts, the three handles, and Grab reads it all.
  ASSERT_TRUE(DragTo(on_finder, on_text));
  ASSERT_TRUE(Release(on_text));
  const std::string found = FormatWndHandle(static_cast<HWnd>(reinterpret_cast<uintptr_t>(report)));
  // The search's outcome is the last thing it shows.
  const std::string found_all = "Found the report window, its report text and its scroll bar.";
  ASSERT_TRUE(WaitUntil([&] { return Status(c) == found_all; }, 10000)) << Status(c);
  EXPECT_EQ(Text(c.TopLevEdit), found);
  EXPECT_EQ(Utf16ToUtf8(UnicodeText(c.RepEdit)), kTitle);
  EXPECT_EQ(UnicodeText(c.RepStartEdit), FirstLineStart(first_line, kPickedStartLength));
  EXPECT_EQ(UnicodeText(c.RepStartEdit).size(), kPickedStartLength);
  EXPECT_EQ(Text(c.StaticWndEdit),
            FormatWndHandle(static_cast<HWnd>(reinterpret_cast<uintptr_t>(report_text_control))));
  EXPECT_NE(Text(c.ScrollerEdit), "-");
  EXPECT_TRUE(IsWindowEnabled(c.GrabBtn));

  // The outline left no mark on the report window.
  Sleep(500);
  EXPECT_EQ(VisibleOutline(vestrel.Process()), nullptr);
  EXPECT_TRUE(ScreenPixels(uncovered) == report_before) << "the report window changed";

  ASSERT_TRUE(GrabAndWait(c));
  EXPECT_EQ(Utf16ToUtf8(UnicodeText(c.Memo1)), report_text);
}

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  // The other process's windows in the screen's pixels, at any density.
  SetProcessDPIAware();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
