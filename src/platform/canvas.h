// TCanvas: drawing operations on a bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace vestrel {

class TBitmap;
class TGraphic;

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
  TBrushStyle Style = TBrushStyle::bsSolid;
  TColor Color = clWhite;
};

// Height in pixels of a character cell (negative: of the characters without their internal
// leading, as the window system takes it; the simple native rendering treats both alike).
struct TFont {
  int32_t Height = -11;
  TColor Color = clBlack;
};

// Whether text paints its character cells with the background colour first.
enum class TBackgroundMode { bmTransparent, bmOpaque };

class TCanvas {
 public:
  explicit TCanvas(TBitmap& target) : target_(target) {}

  TBrush Brush;
  TFont Font;
  TBackgroundMode BackgroundMode = TBackgroundMode::bmTransparent;
  TColor BackgroundColor = clWhite;

  TBitmap& Target() { return target_; }

  // Fills the rectangle (right and bottom edges excluded), clipped to the bitmap, with the
  // brush colour; a clear brush paints nothing.
  void FillRect(const TRect& rect);
  TColor GetPixel(int32_t x, int32_t y);
  void SetPixel(int32_t x, int32_t y, TColor color);
  // Writes text with its top-left corner at (x, y) in the font's height and colour, touching
  // only pixels inside clip (and the bitmap). With an opaque background mode the character
  // cells are first filled with the background colour. The Windows build renders with the
  // window system's default font; the native build draws each character as a simple glyph
  // box (a filled cell for visible characters, nothing for blanks).
  void TextRect(const TRect& clip, int32_t x, int32_t y, const std::string& text);
  // Draws a graphic scaled into the rectangle.
  void StretchDraw(const TRect& rect, TGraphic& graphic);

 private:
  TBitmap& target_;
};

}  // namespace vestrel
