// Where the main window goes: cut to what the screen offers and centred on the whole screen.
#pragma once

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

}  // namespace vestrel
