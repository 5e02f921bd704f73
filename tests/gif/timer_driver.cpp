#include "timer_driver.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/clock.h"
#include "platform/timer.h"
#endif

namespace vestrel::testing {

#ifdef _WIN32

void ResetClock() {}

bool RunTimersUntil(const std::function<bool()>& done, uint32_t milliseconds) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (done()) return true;
    const DWORD passed = ::GetTickCount() - start;
    if (passed >= milliseconds) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - passed, QS_ALLINPUT);
  }
}

void PassTime(uint32_t milliseconds) {
  // By the tick count the pool reads, which may lag behind a plain sleep.
  const DWORD start = ::GetTickCount();
  while (::GetTickCount() - start < milliseconds)
    Sleep(5);
}

int RunningTimers() {
  return -1;
}

#else

void ResetClock() {
  simulated_clock::Set(1000);
}

bool RunTimersUntil(const std::function<bool()>& done, uint32_t milliseconds) {
  for (uint32_t passed = 0; passed < milliseconds; ++passed) {
    if (done()) return true;
    simulated_timers::Run(1);
  }
  return done();
}

void PassTime(uint32_t milliseconds) {
  simulated_clock::Advance(milliseconds);
}

int RunningTimers() {
  return simulated_timers::RunningCount();
}

#endif

void RunTimers(uint32_t milliseconds) {
  RunTimersUntil([] { return false; }, milliseconds);
}

}  // namespace vestrel::testing
