#include "platform/clock.h"

namespace vestrel {

namespace {
uint32_t g_ticks = 1;
uint32_t g_step = 0;
}  // namespace

uint32_t GetTickCount() {
  const uint32_t now = g_ticks;
  g_ticks += g_step;
  return now;
}

namespace simulated_clock {
void Set(uint32_t ticks) {
  g_ticks = ticks;
}
void Advance(uint32_t milliseconds) {
  g_ticks += milliseconds;
}
void AdvanceOnEachRead(uint32_t milliseconds) {
  g_step = milliseconds;
}
}  // namespace simulated_clock

}  // namespace vestrel
