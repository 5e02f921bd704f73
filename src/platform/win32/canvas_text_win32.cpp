// Text through GDI: the clipped part of the bitmap is copied into a 32-bit DIB section, the
// window system draws the text there, and the pixels come back into the bitmap.
// The platform headers come before windows.h, whose colour macros would clash with them.
#include "platform/bitmap.h"
#include "platform/canvas.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace vestrel {

void TCanvas::TextRect(const TRect& clip, int32_t x, int32_t y, const std::string& text) {
  const int32_t left = std::max(clip.Left, 0), top = std::max(clip.Top, 0);
  const int32_t right = std::min(clip.Right, target_.Width());
  const int32_t bottom = std::min(clip.Bottom, target_.Height());
  if (left >= right || top >= bottom || text.empty()) return;
  const int32_t width = right - left, height = bottom - top;

  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!section) {
    DeleteDC(dc);
    return;
  }
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int32_t row = 0; row < height; ++row)
    for (int32_t column = 0; column < width; ++column) {
      const TColor c = target_.GetPixel(left + column, top + row);
      pixels[row * width + column] = GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16;
    }

  HGDIOBJ old_bitmap = SelectObject(dc, section);
  HFONT font =
      CreateFontA(Font.Height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
  HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
  SetTextColor(dc, Font.Color);
  SetBkColor(dc, BackgroundColor);
  SetBkMode(dc, BackgroundMode == TBackgroundMode::bmOpaque ? OPAQUE : TRANSPARENT);
  RECT area = {0, 0, width, height};
  ExtTextOutA(dc, x - left, y - top, ETO_CLIPPED, &area, text.data(),
              static_cast<UINT>(text.size()), nullptr);
  GdiFlush();

  for (int32_t row = 0; row < height; ++row)
    for (int32_t column = 0; column < width; ++column) {
      const uint32_t v = pixels[row * width + column];
      target_.SetPixel(left + column, top + row,
                       RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                           static_cast<uint8_t>(v)));
    }

  if (old_font) SelectObject(dc, old_font);
  if (font) DeleteObject(font);
  SelectObject(dc, old_bitmap);
  DeleteObject(section);
  DeleteDC(dc);
}

}  // namespace vestrel
