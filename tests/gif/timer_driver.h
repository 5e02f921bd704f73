// Time for the timer pool's tests. Natively the simulated clock and timers, which move only when
// a test runs them; in the Windows build the real tick count and the window system's timers,
// whose ticks arrive through the thread's messages.
#pragma once

#include <cstdint>
#include <functional>

namespace vestrel::testing {

#ifdef _WIN32
constexpr bool kSimulatedTime = false;
#else
constexpr bool kSimulatedTime = true;
#endif

// Starts the simulated clock at a known count; the real one runs on.
void ResetClock();
// Lets time pass, delivering the timers' ticks, until done() holds or milliseconds have passed
// (a modal loop, such as a message box's, does the same); answers whether done() held.
bool RunTimersUntil(const std::function<bool()>& done, uint32_t milliseconds);
void RunTimers(uint32_t milliseconds);
// Lets milliseconds pass on the tick count without delivering any tick.
void PassTime(uint32_t milliseconds);
// The window system's running timers; -1 where they cannot be counted (the real ones).
int RunningTimers();

}  // namespace vestrel::testing
