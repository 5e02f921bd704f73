// Window class name and text queries that also work for windows of other processes.
#pragma once

#include <cstddef>
#include <string>

#include "platform/window_system.h"

namespace vestrel {

// The class name of wnd (at most 1023 characters); empty when the query fails.
std::string WndClassName(TWindowSystem& windows, HWnd wnd);

// The most characters one text read takes by default. A window of another process reports the
// length it likes, and the reader sizes its block by that length.
constexpr size_t kMaxWndTextLength = size_t{64} << 20;

// The whole text of wnd, read by message so that controls of other processes answer too; a
// text longer than max_length is read cut to its first max_length characters (the block is
// never larger than max_length + 1 bytes). Empty when the window reports no text, no longer
// exists, or no scratch memory can be had for the block.
std::string WndText(TWindowSystem& windows, HWnd wnd, size_t max_length = kMaxWndTextLength);

}  // namespace vestrel
