#include "platform/canvas.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmap.h"

namespace vestrel {

void TCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  const int32_t top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, target_.Height());
  const int32_t left = std::max(rect.Left, 0), right = std::min(rect.Right, target_.Width());
  if (left >= right || top >= bottom) return;
  // The first row's span is painted pixel by pixel, the others copy it: a large fill runs at
  // the speed of memory.
  size_t offset = 0, span = 0;
  uint8_t* first = nullptr;
  switch (target_.PixelFormat()) {
    case TPixelFormat::pf24bit: {
      offset = 3 * static_cast<size_t>(left);
      span = 3 * static_cast<size_t>(right - left);
      first = target_.ScanLine(top) + offset;
      const uint8_t bgr[3] = {GetBValue(Brush.Color), GetGValue(Brush.Color),
                              GetRValue(Brush.Color)};
      for (size_t i = 0; i < span; ++i)
        first[i] = bgr[i % 3];
      break;
    }
    case TPixelFormat::pf8bit:
      target_.SetPixel(left, top, Brush.Color);  // finds the palette index of the colour
      offset = static_cast<size_t>(left);
      span = static_cast<size_t>(right - left);
      first = target_.ScanLine(top) + offset;
      std::memset(first, *first, span);
      break;
    default:
      for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
          target_.SetPixel(x, y, Brush.Color);
      return;
  }
  for (int32_t y = top + 1; y < bottom; ++y)
    std::memcpy(target_.ScanLine(y) + offset, first, span);
}

TColor TCanvas::GetPixel(int32_t x, int32_t y) {
  return target_.GetPixel(x, y);
}

void TCanvas::SetPixel(int32_t x, int32_t y, TColor color) {
  target_.SetPixel(x, y, color);
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic& graphic) {
  graphic.Draw(*this, rect);
}

}  // namespace vestrel
