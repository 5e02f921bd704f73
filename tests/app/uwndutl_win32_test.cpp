// The report read and Copy against the real window system: a window that reports an absurd
// text length, and a clipboard that another thread holds.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "app/report_harvester.h"
#include "app/uwndutl.h"
#include "platform/exceptions.h"
#include "platform/window_system.h"

namespace vestrel {
namespace {

constexpr char kText[] = "Exception Information";

// Answers WM_GETTEXTLENGTH with a terabyte, and WM_GETTEXT with its real, short text.
LRESULT CALLBACK BoastingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETTEXTLENGTH) return LRESULT{1} << 40;
  if (message == WM_GETTEXT) {
    const size_t count = std::min<size_t>(std::strlen(kText), wparam > 0 ? wparam - 1 : 0);
    if (wparam > 0) {
      std::memcpy(reinterpret_cast<char*>(lparam), kText, count);
      reinterpret_cast<char*>(lparam)[count] = '\0';
    }
    return static_cast<LRESULT>(count);
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWnd ToHWnd(HWND window) {
  return static_cast<HWnd>(reinterpret_cast<uintptr_t>(window));
}

TEST(WndTextWin32, ReadsAWindowThatReportsATerabyteWithoutSizingABlockByIt) {
  WNDCLASSA window_class = {};
  window_class.lpfnWndProc = BoastingProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "VestrelBoastingText";
  ASSERT_NE(RegisterClassA(&window_class), 0);
  HWND window = CreateWindowExA(0, "VestrelBoastingText", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WndText(SystemWindows(), ToHWnd(window)), kText);
  EXPECT_EQ(WndText(SystemWindows(), ToHWnd(window), 9), "Exception");
  DestroyWindow(window);
  UnregisterClassA("VestrelBoastingText", GetModuleHandleA(nullptr));
}

TEST(CopyWin32, LeavesTheClipboardAsItWasWhenAnotherThreadHoldsIt) {
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.SetAsText("held before");

  std::atomic<bool> holding{false}, release{false};
  std::thread holder([&] {
    if (!OpenClipboard(nullptr)) return;
    holding = true;
    while (!release)
      Sleep(5);
    CloseClipboard();
  });
  while (!holding)
    Sleep(5);
  try {
    CopyGrabbedText(SystemWindows(), "the grabbed text");
    ADD_FAILURE() << "Copy did not fail";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "Cannot open clipboard");
  }
  release = true;
  holder.join();
  EXPECT_EQ(clipboard.AsText(), "held before");

  CopyGrabbedText(SystemWindows(), "the grabbed text");
  EXPECT_EQ(clipboard.AsText(), "the grabbed text");
}

}  // namespace
}  // namespace vestrel
