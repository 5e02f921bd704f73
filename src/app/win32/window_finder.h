// The finder: a small control showing a crosshair that the user drags onto another program's
// window, as window inspectors do. While the left button is held it owns the mouse (capture),
// shows the crosshair cursor in place of its picture and outlines the top-level window under
// the cursor; it leaves no mark behind. The rest of the program hears only which window is
// under the cursor (when that changes) and, at the release, which window was picked.
#pragma once

#include <windows.h>

#include <functional>

#include "platform/types.h"

namespace vestrel {

constexpr char kWindowFinderClass[] = "VestrelWindowFinder";

struct TWindowFinderEvents {
  // The deepest window under the cursor changed during a drag; 0 over nothing and over this
  // program's own windows (which are not outlined either).
  std::function<void(HWnd under)> Hover;
  // The button was released over wnd (the deepest window there; 0 over nothing). A window of
  // this program itself is reported too: the receiver decides what a drop there means.
  std::function<void(HWnd wnd)> Pick;
  // The drag ended without a drop: Esc, or another window took the mouse.
  std::function<void()> Cancel;
};

// Registers the finder's window class and its outline's; false when the system refuses.
bool RegisterWindowFinderClass(HINSTANCE instance);

// A finder child window of parent. Its window text, tooltip and accessible name are text
// (UTF-8). The picture is drawn at the control's size, so that it is sharp at any density.
HWND CreateWindowFinder(HWND parent, HINSTANCE instance, const RECT& bounds, const char* text,
                        TWindowFinderEvents events);

}  // namespace vestrel
