// Text on the native build: every character is a cell as wide as half the font height; a
// visible character is a box inset by one pixel from its cell, a blank is an empty cell.
#include <algorithm>
#include <cstdlib>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace vestrel {

namespace {

// Fills the part of box that lies inside clip with colour.
void FillClipped(TBitmap& bitmap, TRect box, const TRect& clip, TColor color) {
  box.Left = std::max({box.Left, clip.Left, 0});
  box.Top = std::max({box.Top, clip.Top, 0});
  box.Right = std::min({box.Right, clip.Right, bitmap.Width()});
  box.Bottom = std::min({box.Bottom, clip.Bottom, bitmap.Height()});
  for (int32_t y = box.Top; y < box.Bottom; ++y)
    for (int32_t x = box.Left; x < box.Right; ++x)
      bitmap.SetPixel(x, y, color);
}

}  // namespace

void TCanvas::TextRect(const TRect& clip, int32_t x, int32_t y, const std::string& text) {
  const int32_t height = std::max<int32_t>(1, std::min<int32_t>(std::abs(Font.Height), 4096));
  const int32_t width = std::max<int32_t>(1, height / 2);
  int32_t left = x;
  for (const char c : text) {
    if (left >= clip.Right || left >= target_.Width()) break;
    const TRect cell = Rect(left, y, left + width, y + height);
    if (BackgroundMode == TBackgroundMode::bmOpaque)
      FillClipped(target_, cell, clip, BackgroundColor);
    if (static_cast<unsigned char>(c) > ' ')
      FillClipped(target_, Rect(cell.Left + 1, cell.Top + 1, cell.Right - 1, cell.Bottom - 1), clip,
                  Font.Color);
    left += width;
  }
}

}  // namespace vestrel
