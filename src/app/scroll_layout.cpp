#include "app/scroll_layout.h"

#include <algorithm>

namespace vestrel {

TScrollLayout LayOutScrollBars(TPoint area, TPoint content, TPoint bars) {
  TScrollLayout layout;
  // Each bar takes room from the other axis; two rounds settle it.
  for (int round = 0; round < 2; ++round) {
    layout.Vertical = content.Y > area.Y - (layout.Horizontal ? bars.Y : 0);
    layout.Horizontal = content.X > area.X - (layout.Vertical ? bars.X : 0);
  }
  layout.View.X = std::max(0, area.X - (layout.Vertical ? bars.X : 0));
  layout.View.Y = std::max(0, area.Y - (layout.Horizontal ? bars.Y : 0));
  layout.MaxPosition.X = std::max(0, content.X - layout.View.X);
  layout.MaxPosition.Y = std::max(0, content.Y - layout.View.Y);
  return layout;
}

int32_t ClampScrollPosition(int32_t position, int32_t max_position) {
  return std::clamp(position, 0, std::max(0, max_position));
}

int32_t ScrollIntoView(int32_t position, int32_t view, int32_t start, int32_t end) {
  if (start < position || end - start > view) return start;
  if (end > position + view) return end - view;
  return position;
}

}  // namespace vestrel
