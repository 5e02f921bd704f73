// practice-report.exe's way to the report, as a user goes it: the dialog's invitation, its
// click-here link to the details page, that page's link to the report contents window, which
// the locator then finds as it finds the system's.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/capture_view.h"
#include "app/report_capture.h"
#include "app/report_locator.h"
#include "platform/window_system.h"
#include "screenshot.h"
#include "window_driver.h"

namespace vestrel {
namespace {

constexpr char kTextLineClass[] = "VestrelPracticeTextLine";

// The visible lines of text with links in them, in window order.
std::vector<HWND> VisibleTextLines(HWND dialog) {
  std::vector<HWND> lines;
  for (HWND window : Descendants(dialog))
    if (ClassName(window) == kTextLineClass && IsWindowVisible(window)) lines.push_back(window);
  return lines;
}

// Clicks the link of a line where the screen shows it: the first column of the link's blue.
bool ClickLink(HWND line) {
  RECT rect;
  if (!GetWindowRect(line, &rect)) return false;
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  int found_x = -1, found_y = -1;
  WaitUntil(
      [&] {
        const std::vector<uint8_t> pixels = ScreenPixels(rect);
        for (int x = 0; x < width && found_x < 0 && !pixels.empty(); ++x) {
          for (int y = 0; y < height; ++y) {
            const uint8_t* bgr = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            if (bgr[0] == 255 && bgr[1] == 0 && bgr[2] == 0) {
              found_x = x;
              found_y = y;
              break;
            }
          }
        }
        return found_x >= 0;
      },
      5000);
  if (found_x < 0) return false;
  const LPARAM at = MAKELPARAM(found_x + 2, found_y);
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(line, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_ABORTIFHUNG,
                             kDriverTimeoutMs, &result) &&
         SendMessageTimeoutA(line, WM_LBUTTONUP, 0, at, SMTO_ABORTIFHUNG, kDriverTimeoutMs,
                             &result);
}

TEST(PracticeDialogE2E, LinksLeadFromTheInvitationToTheReportContents) {
  TChildProcess practice(VESTREL_PRACTICE_REPORT, {"--view", "invitation"});
  HWND dialog = practice.WaitForWindow(nullptr, "practice-report.exe");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(FindWindowA(nullptr, "Error Report Contents"), nullptr);

  // The invitation: one line with a link.
  std::vector<HWND> lines = VisibleTextLines(dialog);
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_TRUE(ClickLink(lines[0]));

  // The details page in the same window, its own line with a link.
  ASSERT_TRUE(WaitUntil([&] {
    const std::vector<HWND> now = VisibleTextLines(dialog);
    return now.size() == 1 && now[0] != lines[0];
  }));
  lines = VisibleTextLines(dialog);
  ASSERT_TRUE(ClickLink(lines[0]));

  // The report contents window, found as the system's would be.
  HWND contents = practice.WaitForWindow(nullptr, "Error Report Contents");
  ASSERT_NE(contents, nullptr);
  TCaptureViewState state;
  TReportCapture capture(SystemWindows(), state);
  capture.LocateReport();
  EXPECT_EQ(capture.Search().TopLevelWnd, static_cast<HWnd>(reinterpret_cast<uintptr_t>(contents)));
  EXPECT_NE(capture.Search().ReportStaticWnd, HWnd{});
  EXPECT_NE(capture.Search().ScrollerWnd, HWnd{});

  // The program ends once both windows are closed, not before.
  PostMessageA(contents, WM_CLOSE, 0, 0);
  EXPECT_FALSE(practice.HasEnded(1000));
  PostMessageA(dialog, WM_CLOSE, 0, 0);
  ASSERT_TRUE(practice.HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(practice.ExitCode(), 0u);
}

}  // namespace
}  // namespace vestrel
