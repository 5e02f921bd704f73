// Pixel density: the window is designed in pixels at 96 dots per inch and drawn at the screen's
// density by one scaling rule, used for every position, size and font height.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace vestrel {

constexpr int32_t kDesignDpi = 96;

// value * dpi / 96, rounded half away from zero (as the system's MulDiv rounds).
int32_t ScaleToDpi(int32_t value, int32_t dpi);

// A design rectangle at dpi: its left, top, width and height each scaled by the rule, so that
// equal sizes stay equal wherever they stand.
TRect ScaleToDpi(const TRect& design, int32_t dpi);

// The density a window is shown at, from what the system can tell (0 where it cannot): the
// window's own (Windows 10 1607 and later), else its monitor's (Windows 8.1 and later), else
// the system's, which stays what it was at sign-in; the design's when none is known.
int32_t WindowDpiFrom(uint32_t window_dpi, uint32_t monitor_dpi, int32_t system_dpi);

}  // namespace vestrel
