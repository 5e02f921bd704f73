// Timers on a message-only window: WM_TIMER messages reach the window procedure on the thread
// that created the window, which hands each to its TTimer by id.
// The platform headers come before windows.h, whose colour macros would clash with them.
#include "platform/timer.h"

#include <windows.h>

#include <map>

namespace vestrel {

namespace {

constexpr char kWindowClass[] = "VestrelTimerWindow";

// Never destroyed: timers owned by other statics may still go at the end of the program.
std::map<UINT_PTR, TTimer*>& Timers() {
  static auto* timers = new std::map<UINT_PTR, TTimer*>;
  return *timers;
}

UINT_PTR g_next_id = 1;

LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_TIMER) {
    const auto found = Timers().find(static_cast<UINT_PTR>(wparam));
    if (found != Timers().end()) {
      // A copy, so that the handler may replace the timer's OnTimer.
      const std::function<void()> handler = found->second->OnTimer;
      if (handler) handler();
    }
    return 0;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

HWND TimerWindow() {
  static HWND window = [] {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = TimerWindowProc;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = kWindowClass;
    RegisterClassA(&window_class);
    return CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
  }();
  return window;
}

}  // namespace

TTimer::TTimer() {
  Restart();
}

TTimer::~TTimer() {
  if (id_) {
    KillTimer(TimerWindow(), id_);
    Timers().erase(id_);
  }
}

void TTimer::Restart() {
  if (id_) {
    KillTimer(TimerWindow(), id_);
    Timers().erase(id_);
    id_ = 0;
  }
  if (!Running()) return;
  const UINT_PTR id = g_next_id++;
  if (SetTimer(TimerWindow(), id, interval_, nullptr)) {
    id_ = id;
    Timers()[id] = this;
  }
}

}  // namespace vestrel
