// The scroll box's arithmetic: which scroll bars a content of a given size needs in a given
// area, how far it can scroll, and where to scroll so that a control comes into view.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace vestrel {

struct TScrollLayout {
  bool Horizontal = false;  // the horizontal bar shows
  bool Vertical = false;    // the vertical bar shows
  TPoint View;              // the part of the area left for the content
  TPoint MaxPosition;       // the largest scroll position on each axis
};

// area: the box's whole size, bars included; content: the scrolled panel's size; bars: the
// width of the vertical bar (X) and the height of the horizontal bar (Y). A bar shows when the
// content does not fit beside the other bar, if that one shows.
TScrollLayout LayOutScrollBars(TPoint area, TPoint content, TPoint bars);

// position limited to 0 .. max_position.
int32_t ClampScrollPosition(int32_t position, int32_t max_position);

// The position on one axis that brings [start, end) (content coordinates) into a view of the
// given extent with as little movement as possible; the start wins when it does not fit.
int32_t ScrollIntoView(int32_t position, int32_t view, int32_t start, int32_t end);

}  // namespace vestrel
