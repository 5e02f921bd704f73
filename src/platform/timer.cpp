// What both sides of the timer share; starting and stopping is the window system's
// (timer_native.cpp natively, win32/timer_win32.cpp in the Windows build).
#include "platform/timer.h"

namespace vestrel {

void TTimer::SetInterval(uint32_t milliseconds) {
  if (milliseconds == interval_) return;
  interval_ = milliseconds;
  Restart();
}

void TTimer::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  Restart();
}

}  // namespace vestrel
