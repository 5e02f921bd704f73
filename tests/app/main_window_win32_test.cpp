// The main window in this process, hidden: a change of pixel density (the window moved to a
// monitor of another density) lays every control out again at the new density, with fonts of
// the new heights and the pictures scaled, and the window takes the rectangle the system
// suggests; the window's smallest size; a harvest whose end message is lost.
#include "app/win32/main_window.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/main_form_layout.h"
#include "app/pixel_density.h"
#include "app/reference_scaling.h"
#include "app/res_picture.h"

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

// The bitmap an image control shows.
TBitmap* ShownBitmap(HWND image) {
  return reinterpret_cast<TBitmap*>(GetWindowLongPtrA(image, GWLP_USERDATA));
}

// Whether picture is design scaled to dpi: its size by the scaling rule, its pixels as the
// reference resampler makes them (a sample of rows and columns through the whole picture).
::testing::AssertionResult IsScaledAt(const TBitmap& picture, const TBitmap& design, int32_t dpi) {
  auto& shown = const_cast<TBitmap&>(picture);
  auto& original = const_cast<TBitmap&>(design);
  const int32_t width = ScaleToDpi(original.GetWidth(), dpi);
  const int32_t height = ScaleToDpi(original.GetHeight(), dpi);
  if (shown.GetWidth() != width || shown.GetHeight() != height)
    return ::testing::AssertionFailure() << shown.GetWidth() << " x " << shown.GetHeight()
                                         << " instead of " << width << " x " << height;
  for (int32_t y = 0; y < height; y += std::max(1, height / 7)) {
    for (int32_t x = 0; x < width; x += std::max(1, width / 23)) {
      const TColor want = dpi == kDesignDpi ? original.GetPixel(x, y)
                                            : ReferenceScaledPixel(design, width, height, x, y);
      if (!NearColor(shown.GetPixel(x, y), want, dpi == kDesignDpi ? 0 : 2))
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

// Runs the messages of this thread until done() holds or timeout_ms pass; posted messages
// that lost() picks are dropped, as a full queue would drop them.
template <typename Done, typename Lost>
bool PumpUntil(Done done, Lost lost, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= timeout_ms) return false;
    MSG message;
    if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      continue;
    }
    if (lost(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

std::string WindowTextOf(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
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
    // Above the smallest size at every density, within the screen's (1024 x 768).
    RECT suggested{10 + dpi, 20, 10 + dpi + 900, 20 + 560};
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

    // The pictures at the new density.
    const struct {
      const char* image;
      const char* resource;
    } pictures[] = {{"ImagePre1", "SShotPre1"}, {"ImagePre2", "SShotPre2"}, {"SShot", "SShot"}};
    for (const auto& picture : pictures) {
      size_t index = 0;
      while (std::string(rows[index].Name) != picture.image)
        ++index;
      TBitmap design;
      LoadResPicture(picture.resource, design, ProgramResources());
      const TBitmap* shown = ShownBitmap(controls.at(kFirstControlId + static_cast<int>(index)));
      ASSERT_NE(shown, nullptr) << picture.image;
      EXPECT_TRUE(IsScaledAt(*shown, design, dpi)) << picture.image << " at " << dpi;
    }
  }
}

TEST(MainWindowWin32, TheWindowCannotBeShrunkPastTheCommandsAndARow) {
  TMainWindow window(GetModuleHandleW(nullptr));
  ASSERT_TRUE(window.Create());
  // As small as the border lets a person drag it: the title bar alone.
  SetWindowPos(window.Handle(), nullptr, 0, 0, 112, 27, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(window.Handle(), &client);
  const TPoint least = MinClientSizeAt(kDesignDpi);
  EXPECT_GE(client.right, least.X);
  EXPECT_GE(client.bottom, least.Y);
  EXPECT_LE(client.right, least.X + 1);
  EXPECT_LE(client.bottom, least.Y + 1);
}

// A report dialog of this thread: a window with a report control and a scroll bar that never
// pages (so the text settles at the second read).
struct OwnReport {
  explicit OwnReport(const char* title) {
    window = CreateWindowExA(0, "Static", title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                             nullptr, GetModuleHandleW(nullptr), nullptr);
    CreateWindowExA(0, "Static", "Exception Information", WS_CHILD, 0, 0, 100, 20, window, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
    CreateWindowExA(0, "ScrollBar", "", WS_CHILD | SBS_VERT, 100, 0, 16, 60, window, nullptr,
                    GetModuleHandleW(nullptr), nullptr);
  }
  ~OwnReport() { DestroyWindow(window); }
  HWND window;
};

// The worker's end message lost (a full message queue refuses it): the window still sees the
// end, and is not left saying "Cancel" with its commands disabled.
TEST(MainWindowWin32, AHarvestWhoseEndMessageIsLostStillEnds) {
  const char* title = "Vestrel in-process report for a lost end message";
  OwnReport report(title);
  TMainWindow window(GetModuleHandleW(nullptr));
  ASSERT_TRUE(window.Create());
  const auto controls = ControlsById(window.Handle());
  const auto control = [&](const char* name) {
    size_t index = 0;
    while (std::string(MainFormControls()[index].Name) != name)
      ++index;
    return controls.at(kFirstControlId + static_cast<int>(index));
  };
  SetWindowTextA(control("RepEdit"), title);
  SendMessageW(control("Button1"), BM_CLICK, 0, 0);
  ASSERT_TRUE(IsWindowEnabled(control("GrabBtn")));
  int lost = 0;
  const auto drop_end = [&](const MSG& message) {
    const bool end = message.hwnd == window.Handle() && message.message == kHarvestEndMessage;
    lost += end;
    return end;
  };
  SendMessageW(control("GrabBtn"), BM_CLICK, 0, 0);
  EXPECT_TRUE(
      PumpUntil([&] { return WindowTextOf(control("GrabBtn")) == "&Grab"; }, drop_end, 5000))
      << WindowTextOf(control("GrabBtn"));
  EXPECT_EQ(lost, 1);
  EXPECT_TRUE(IsWindowEnabled(control("Button1")));
  EXPECT_TRUE(IsWindowEnabled(control("CopyBtn")));
  // "Exception Information" and CR LF, which the memo takes after the end.
  EXPECT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(control("Memo1")) == 23; },
                        [](const MSG&) { return false; }, 2000));
}

}  // namespace
}  // namespace vestrel
