// Window class name and text queries that also work for windows of other processes.
#pragma once

#include <string>

#include "platform/window_system.h"

namespace vestrel {

// The class name of wnd (at most 1023 characters); empty when the query fails.
std::string WndClassName(TWindowSystem& windows, HWnd wnd);

// The whole text of wnd, read by message so that controls of other processes answer too.
// Empty when the window reports no text, no longer exists, or no scratch memory can be had
// for a text of the reported length.
std::string WndText(TWindowSystem& windows, HWnd wnd);

}  // namespace vestrel
