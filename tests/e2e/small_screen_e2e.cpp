// vestrel.exe on an 800 x 600 screen: the window's height is cut to fit and the content panel
// scrolls inside it, following the thumb and the keyboard focus. Runs on its own Xvfb display
// with its own Wine prefix and server (see CMakeLists.txt), so that the rest of the suite keeps
// its 1024 x 768 screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/window_placement.h"
#include "platform/screen.h"
#include "screenshot.h"
#include "vestrel_window.h"
#include "window_driver.h"

namespace vestrel {
namespace {

constexpr int kContentHeight = 621;

void Scroll(HWND box, WORD request, WORD position = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutA(box, WM_VSCROLL, MAKEWPARAM(request, position), 0, SMTO_ABORTIFHUNG,
                      kDriverTimeoutMs, &result);
}

// Where the content panel's top stands in the scroll box (0 or above it, negative).
int ContentTop(const TVestrelControls& c) {
  return RectIn(c.Content, c.ScrollBox).top;
}

// Whether control lies wholly inside the scroll box's client area.
bool IsSeen(const TVestrelControls& c, HWND control) {
  RECT client;
  GetClientRect(c.ScrollBox, &client);
  const RECT rect = RectIn(control, c.ScrollBox);
  return rect.top >= 0 && rect.bottom <= client.bottom;
}

TEST(SmallScreenE2E, HeightIsCutToTheScreenAndTheContentScrolls) {
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), 800) << "this test needs an 800 x 600 screen";
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), 600) << "this test needs an 800 x 600 screen";
  TVestrel vestrel;
  std::string error;
  ASSERT_TRUE(vestrel.Start(error)) << error;
  const TVestrelControls& c = vestrel.Controls();

  RECT bounds;
  GetWindowRect(c.Main, &bounds);
  std::printf("window at %ld, %ld, %ld x %ld\n", bounds.left, bounds.top,
              bounds.right - bounds.left, bounds.bottom - bounds.top);
  const TRect expected = PlaceMainWindow(SystemScreen(), 560, 685);
  EXPECT_EQ(bounds.left, expected.Left);
  EXPECT_EQ(bounds.top, expected.Top);
  EXPECT_EQ(bounds.right, expected.Right);
  EXPECT_EQ(bounds.bottom, expected.Bottom);
  // Xvfb has no task bar: the window takes the whole screen's height, centred across.
  EXPECT_EQ(bounds.left, 120);
  EXPECT_EQ(bounds.right - bounds.left, 560);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 600);
  EXPECT_TRUE(IsWindowVisible(c.Main));

  // The scroll box shows a vertical bar; the content starts at its top, Copy is out of sight.
  RECT client;
  GetClientRect(c.ScrollBox, &client);
  ASSERT_LT(client.bottom, kContentHeight);
  EXPECT_TRUE(GetWindowLongA(c.ScrollBox, GWL_STYLE) & WS_VSCROLL);
  EXPECT_EQ(ContentTop(c), 0);
  EXPECT_TRUE(IsSeen(c, c.RepEdit));
  EXPECT_FALSE(IsSeen(c, c.CopyBtn));
  RECT box;
  GetWindowRect(c.ScrollBox, &box);
  Sleep(500);  // let it paint
  const std::vector<uint8_t> at_start = ScreenPixels(box);

  // To the bottom: the content's last pixel row meets the box's bottom, Copy is in sight.
  Scroll(c.ScrollBox, SB_BOTTOM);
  EXPECT_EQ(ContentTop(c), client.bottom - kContentHeight);
  EXPECT_TRUE(IsSeen(c, c.CopyBtn));
  // The content follows the thumb while it is dragged.
  Scroll(c.ScrollBox, SB_THUMBTRACK, 40);
  EXPECT_EQ(ContentTop(c), -40);
  Scroll(c.ScrollBox, SB_LINEDOWN);
  EXPECT_EQ(ContentTop(c), -48);
  Scroll(c.ScrollBox, SB_TOP);
  EXPECT_EQ(ContentTop(c), 0);
  // Scrolled away and back, every control is painted whole again: the box shows what it showed
  // at the start (the caret blinks in the focused edit, so one of a few screenshots must match).
  EXPECT_TRUE(WaitUntil([&] { return ScreenPixels(box) == at_start; }, 5000));

  const std::string screenshot = WindowsPath(VESTREL_SCREENSHOT);
  EXPECT_TRUE(SaveWindowScreenshot(c.Main, screenshot)) << screenshot;

  // The keyboard focus scrolls its control into view: from RepEdit six Tabs reach the memo
  // (Grab and Copy are disabled), one more comes back to RepEdit.
  ASSERT_EQ(FocusedWindow(c.Main), c.RepEdit);
  HWND focus = nullptr;
  for (int i = 0; i < 6; ++i)
    focus = PressTab(c.Main);
  ASSERT_EQ(focus, c.Memo1);
  // The focus moves first, the content follows when the key's message is done.
  EXPECT_TRUE(WaitUntil([&] { return IsSeen(c, c.Memo1); }, 5000));
  EXPECT_LT(ContentTop(c), 0);
  ASSERT_EQ(PressTab(c.Main), c.RepEdit);
  EXPECT_TRUE(WaitUntil([&] { return IsSeen(c, c.RepEdit); }, 5000));

  PostMessageA(c.Main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(vestrel.Process().HasEnded(kDriverTimeoutMs));
  EXPECT_EQ(vestrel.Process().ExitCode(), 0u);
}

}  // namespace
}  // namespace vestrel
