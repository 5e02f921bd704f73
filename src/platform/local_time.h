// The local date and time of day, to the second. Natively tests set it.
#pragma once

namespace vestrel {

struct TLocalTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;    // 1 to 31
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
};

TLocalTime LocalTimeNow();

namespace simulated_clock {
// From now on LocalTimeNow answers time (native build only).
void SetLocalTime(const TLocalTime& time);
}  // namespace simulated_clock

}  // namespace vestrel
