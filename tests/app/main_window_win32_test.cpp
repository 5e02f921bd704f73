// The main window in this process, hidden: a change of pixel density (the window moved to a
// monitor of another density) lays every control out again at the new density, with fonts of
// the new heights, and the window takes the rectangle the system suggests.
#include "app/win32/main_window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <map>

#include "app/main_form_layout.h"
#include "app/pixel_density.h"

namespace vestrel {
namespace {

constexpr UINT kDpiChanged = 0x02E0;
constexpr int kFirstControlId = 100;

std::map<int, HWND> ControlsById(HWND main) {
  std::map<int, HWND> controls;
  EnumChildWindows(
      main,
      [](HWND child, LPARAM found) -> BOOL {
        (*reinterpret_cast<std::map<int, HWND>*>(found))[GetDlgCtrlID(child)] = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

int FontHeight(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

TEST(MainWindowWin32, ADensityChangeLaysTheWindowOutAgainAtTheNewDensity) {
  TMainWindow window(GetModuleHandleW(nullptr));
  ASSERT_TRUE(window.Create());
  HWND main = window.Handle();
  const auto& rows = MainFormControls();

  for (int32_t dpi : {144, 192, 120, 96}) {
    RECT suggested{10 + dpi, 20, 10 + dpi + 640, 20 + 560};
    SendMessageW(main, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    RECT bounds;
    GetWindowRect(main, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &suggested)) << dpi;

    const auto controls = ControlsById(main);
    for (size_t i = 0; i < rows.size(); ++i) {
      const TControlRow& row = rows[i];
      const auto found = controls.find(kFirstControlId + static_cast<int>(i));
      ASSERT_NE(found, controls.end()) << row.Name;
      const RECT at = RectInParent(found->second);
      const TRect want = ControlBoundsAt(row, dpi);
      EXPECT_NEAR(at.left, want.Left, 1) << row.Name << " at " << dpi;
      EXPECT_NEAR(at.top, want.Top, 1) << row.Name << " at " << dpi;
      if (want.Width() > 0 && row.Kind != TControlKind::Bevel) {
        EXPECT_NEAR(at.right - at.left, want.Width(), 1) << row.Name << " at " << dpi;
        EXPECT_NEAR(at.bottom - at.top, want.Height(), 1) << row.Name << " at " << dpi;
      }
      // Every control with a text has its font at the new height.
      if (row.Kind != TControlKind::ImageFrame && row.Kind != TControlKind::Image &&
          row.Kind != TControlKind::Bevel) {
        EXPECT_EQ(FontHeight(found->second), -ScaleToDpi(row.Font.Height, dpi)) << row.Name;
      }
    }

    // The content panel, the credit panel: their scaled sizes.
    HWND button = controls.at(kFirstControlId);
    HWND content = GetParent(button);
    RECT content_rect;
    GetClientRect(content, &content_rect);
    EXPECT_EQ(content_rect.right, ContentSizeAt(dpi).X) << dpi;
    EXPECT_EQ(content_rect.bottom, ContentSizeAt(dpi).Y) << dpi;
    RECT client;
    GetClientRect(main, &client);
    HWND credit = ChildWindowFromPointEx(main, POINT{1, client.bottom - 1}, CWP_ALL);
    ASSERT_NE(credit, nullptr);
    const RECT panel = RectInParent(credit);
    EXPECT_EQ(panel.bottom - panel.top, ScaleToDpi(kCreditPanelHeight, dpi)) << dpi;
    EXPECT_EQ(panel.bottom, client.bottom) << dpi;
  }
}

}  // namespace
}  // namespace vestrel
