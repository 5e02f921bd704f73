#include "platform/win32/paint_bitmap.h"

#include <algorithm>
#include <utility>

namespace vestrel {

namespace {

// A bitmap header with room for a full colour table (or the three masks of 16-bit pixels).
struct BitmapInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

}  // namespace

void PaintBitmap(HDC dc, TBitmap& bitmap, int x, int y) {
  if (bitmap.GetEmpty()) return;
  const int width = bitmap.GetWidth();
  const int height = bitmap.GetHeight();

  BitmapInfo info{};
  info.header.biSize = sizeof info.header;
  info.header.biWidth = width;
  info.header.biHeight = height;  // positive: bottom-up rows, as the bitmap keeps them
  info.header.biPlanes = 1;
  info.header.biBitCount = static_cast<WORD>(BitsPerPixel(bitmap.PixelFormat()));
  info.header.biCompression = BI_RGB;

  if (bitmap.PixelFormat() == TPixelFormat::pf16bit) {
    // 5-6-5 pixels need their masks; plain 16-bit BI_RGB means 5-5-5.
    info.header.biCompression = BI_BITFIELDS;
    const DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
    std::copy(masks, masks + 3, reinterpret_cast<DWORD*>(info.colors));
  } else {
    const auto& table = bitmap.ColorTable();
    const size_t count = std::min<size_t>(table.size(), 256);
    for (size_t i = 0; i < count; ++i)
      info.colors[i] = RGBQUAD{table[i].Blue, table[i].Green, table[i].Red, 0};
    info.header.biClrUsed = static_cast<DWORD>(count);
  }

  SetDIBitsToDevice(dc, x, y, width, height, 0, 0, 0, height, std::as_const(bitmap).Bits(),
                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}

}  // namespace vestrel
