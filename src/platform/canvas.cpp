#include "platform/canvas.h"

#include <algorithm>

#include "platform/bitmap.h"

namespace vestrel {

void TCanvas::FillRect(const TRect& rect) {
  if (Brush.Style == TBrushStyle::bsClear) return;
  const int32_t top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, target_.Height());
  const int32_t left = std::max(rect.Left, 0), right = std::min(rect.Right, target_.Width());
  if (left >= right) return;
  if (target_.PixelFormat() == TPixelFormat::pf24bit) {
    const uint8_t b = GetBValue(Brush.Color), g = GetGValue(Brush.Color),
                  r = GetRValue(Brush.Color);
    for (int32_t y = top; y < bottom; ++y) {
      uint8_t* p = target_.ScanLine(y) + 3 * left;
      for (int32_t x = left; x < right; ++x, p += 3) {
        p[0] = b;
        p[1] = g;
        p[2] = r;
      }
    }
    return;
  }
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x)
      target_.SetPixel(x, y, Brush.Color);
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
