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

constexpr wchar_t kText[] = L"Exception Information";

// Answers WM_GETTEXTLENGTH with a terabyte, and WM_GETTEXT with its real, short text.
LRESULT CALLBACK BoastingProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETTEXTLENGTH) return LRESULT{1} << 40;
  if (message == WM_GETTEXT) {
    const size_t count = std::min<size_t>(wcslen(kText), wparam > 0 ? wparam - 1 : 0);
    if (wparam > 0) {
      std::memcpy(reinterpret_cast<wchar_t*>(lparam), kText, count * sizeof(wchar_t));
      reinterpret_cast<wchar_t*>(lparam)[count] = L'\0';
    }
    return static_cast<LRESULT>(count);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWnd ToHWnd(HWND window) {
  return static_cast<HWnd>(reinterpret_cast<uintptr_t>(window));
}

TEST(WndTextWin32, ReadsAWindowThatReportsATerabyteWithoutSizingABlockByIt) {
  WNDCLASSW window_class = {};
  window_class.lpfnWndProc = BoastingProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"VestrelBoastingText";
  ASSERT_NE(RegisterClassW(&window_class), 0);
  HWND window = CreateWindowExW(0, L"VestrelBoastingText", L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WndText(SystemWindows(), ToHWnd(window)), "Exception Information");
  EXPECT_EQ(WndText(SystemWindows(), ToHWnd(window), 9), "Exception");
  DestroyWindow(window);
  UnregisterClassW(L"VestrelBoastingText", GetModuleHandleW(nullptr));
}

// A window whose thread stops answering gives up after the time limit; a window that is gone
// is not a hung one.
TEST(WndTextWin32, AWindowWhoseThreadHangsTimesOutAndAGoneOneIsEmpty) {
  enum class TState { Answer, Hang, Release };
  std::atomic<TState> state{TState::Answer};
  std::atomic<HWND> window{nullptr};
  std::thread owner([&] {
    HWND made = CreateWindowExW(0, L"Static", L"Exception Information \u041C\u043E\u0434", 0, 0, 0,
                                0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
    window = made;
    while (state == TState::Answer) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
      Sleep(5);
    }
    // Hung: sleeps without looking at its messages until released.
    while (state == TState::Hang)
      Sleep(5);
    DestroyWindow(made);
  });
  while (!window)
    Sleep(5);
  const HWnd wnd = ToHWnd(window);
  EXPECT_EQ(WndText(SystemWindows(), wnd), "Exception Information \xD0\x9C\xD0\xBE\xD0\xB4");

  state = TState::Hang;
  Sleep(50);
  const DWORD start = GetTickCount();
  const TWndTextRead read = ReadWndText(SystemWindows(), wnd);
  const DWORD elapsed = GetTickCount() - start;
  EXPECT_FALSE(read.Answered);
  EXPECT_EQ(read.Text, "");
  EXPECT_LT(elapsed, kWndAnswerTimeoutMs + 2000);

  state = TState::Release;
  owner.join();
  const TWndTextRead gone = ReadWndText(SystemWindows(), wnd);
  EXPECT_TRUE(gone.Answered);
  EXPECT_EQ(gone.Text, "");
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
