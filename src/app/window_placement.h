// Where the main window goes: cut to what the screen offers and centred on the whole screen.
#pragma once

#include <optional>
#include <vector>

#include "platform/screen.h"
#include "platform/types.h"

namespace vestrel {

// The largest window size to use. With the work area starting at the screen's top-left corner
// (task bar at the bottom or right) that is a maximised window's client size with the caption
// height added back, but never more than the screen; otherwise (task bar at the top or left,
// or no work area) the screen size.
TPoint GetAvailScreenSize(const TScreenMetrics& screen);

// The window's bounds: its size cut to GetAvailScreenSize, centred on the whole screen.
TRect PlaceMainWindow(const TScreenMetrics& screen, int width, int height);

// Where a window remembered at bounds goes on monitors with these work areas: where it was when
// every part of it lies on them (on one, or across several side by side); otherwise it is moved
// whole onto the work area it overlaps most (or, overlapping none, the closest one), cut to
// that work area's size where it is larger. No work areas: nullopt.
std::optional<TRect> PlaceRememberedWindow(const TRect& bounds,
                                           const std::vector<TRect>& work_areas);

}  // namespace vestrel
