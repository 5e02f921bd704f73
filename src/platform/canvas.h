// TCanvas: drawing operations on a bitmap.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace vestrel {

class TBitmap;
class TGraphic;

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  TColor Color = clWhite;
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap& target) : target_(target) {}

  TBrush Brush;

  TBitmap& Target() { return target_; }

  // Fills the rectangle (right and bottom edges excluded), clipped to the bitmap, with the
  // brush colour; a clear brush paints nothing.
  void FillRect(const TRect& rect);
  TColor GetPixel(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, TColor color);
  // Draws a graphic scaled into the rectangle.
  void StretchDraw(const TRect& rect, TGraphic& graphic);

 private:
  TBitmap& target_;
};

}  // namespace vestrel
