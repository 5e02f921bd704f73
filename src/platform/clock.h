// The window system's millisecond tick count. Natively tests set it by hand.
#pragma once

#include <cstdint>

namespace vestrel {

uint32_t GetTickCount();

namespace simulated_clock {
// From now on GetTickCount answers ticks, until the next call.
void Set(uint32_t ticks);
void Advance(uint32_t milliseconds);
// From now on every GetTickCount call moves the clock on by milliseconds after answering
// (0 stops that): time passes inside long operations.
void AdvanceOnEachRead(uint32_t milliseconds);
}  // namespace simulated_clock

}  // namespace vestrel
