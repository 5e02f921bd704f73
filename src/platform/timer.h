// TTimer: the window system's timer, which calls OnTimer every Interval milliseconds on the
// thread that created it.
//
// The Windows build runs a real timer on a message-only window; its ticks arrive with the
// thread's messages. Natively the timers are simulated: nothing fires until a test runs the
// simulated clock forward with simulated_timers::Run.
#pragma once

#include <cstdint>
#include <functional>

namespace vestrel {

class TTimer {
 public:
  TTimer();
  ~TTimer();
  TTimer(const TTimer&) = delete;
  TTimer& operator=(const TTimer&) = delete;

  // Defaults as on the platform: 1000 milliseconds, enabled. A timer with an interval of 0
  // or without OnTimer does not run.
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t milliseconds);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);

  // Called on each tick. The handler may change or free other timers; it must not free the
  // timer that is calling it.
  std::function<void()> OnTimer;

  // Used by the platform side only.
  bool Running() const { return enabled_ && interval_ > 0; }

 private:
  void Restart();

  uint32_t interval_ = 1000;
  bool enabled_ = true;
  uintptr_t id_ = 0;  // the window system's timer id while running
};

// The simulated timers of the native build.
namespace simulated_timers {
// Timers that are enabled with a non-zero interval.
int RunningCount();
// Moves the simulated clock (clock.h) forward by milliseconds, one millisecond at a time, and
// fires every running timer each time its interval has passed since it was started or last
// fired.
void Run(uint32_t milliseconds);
}  // namespace simulated_timers

}  // namespace vestrel
