#include "platform/clock.h"

namespace vestrel {

namespace {
uint32_t g_ticks = 1;
}

uint32_t GetTickCount() {
  return g_ticks;
}

namespace simulated_clock {
void Set(uint32_t ticks) {
  g_ticks = ticks;
}
void Advance(uint32_t milliseconds) {
  g_ticks += milliseconds;
}
}  // namespace simulated_clock

}  // namespace vestrel
