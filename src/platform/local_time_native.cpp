#include "platform/local_time.h"

namespace vestrel {

namespace {
TLocalTime g_time{2026, 1, 2, 3, 4, 5};
}  // namespace

TLocalTime LocalTimeNow() {
  return g_time;
}

namespace simulated_clock {
void SetLocalTime(const TLocalTime& time) {
  g_time = time;
}
}  // namespace simulated_clock

}  // namespace vestrel
