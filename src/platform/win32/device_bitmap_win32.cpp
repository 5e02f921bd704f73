// Device bitmaps of the real screen, made from and read into the bitmap's rows, which are
// already laid out as the window system's device-independent bitmaps (bottom-up, each row
// padded to four bytes).
// The platform headers come before windows.h, whose colour macros would clash with them.
#include "platform/bitmap.h"
#include "platform/device_bitmap.h"
#include "platform/win32/window_dc.h"

#include <windows.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace vestrel {

namespace {

// The screen's device context.
class ScreenDC : public TWindowDC {
 public:
  ScreenDC() : TWindowDC(nullptr) {}
};

// A device-independent bitmap header for bitmap's rows, with its colour table.
std::vector<uint8_t> DibInfo(TBitmap& bitmap) {
  const std::vector<TPaletteEntry>& colors = bitmap.ColorTable();
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + colors.size() * sizeof(RGBQUAD));
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = bitmap.Width();
  header->biHeight = bitmap.Height();  // positive: bottom-up
  header->biPlanes = 1;
  header->biBitCount = static_cast<WORD>(BitsPerPixel(bitmap.PixelFormat()));
  header->biCompression = BI_RGB;
  header->biClrUsed = static_cast<DWORD>(colors.size());
  auto* table = reinterpret_cast<RGBQUAD*>(info.data() + sizeof(BITMAPINFOHEADER));
  for (size_t i = 0; i < colors.size(); ++i)
    table[i] = RGBQUAD{colors[i].Blue, colors[i].Green, colors[i].Red, 0};
  return info;
}

// The screen's device context with a palette (0: none) selected and realized, the same way
// for making a device bitmap and for reading one.
class ScreenWithPalette : public ScreenDC {
 public:
  explicit ScreenWithPalette(HPalette palette) {
    if (!palette) return;
    old_palette_ = SelectPalette(get(), reinterpret_cast<HPALETTE>(palette), FALSE);
    RealizePalette(get());
  }
  ~ScreenWithPalette() {
    if (old_palette_) SelectPalette(get(), old_palette_, FALSE);
  }

 private:
  HPALETTE old_palette_ = nullptr;
};

}  // namespace

THandle CreateDeviceBitmap(TBitmap& bitmap, HPalette palette) {
  if (bitmap.GetEmpty()) return 0;
  // 16-bit rows without colour masks would be read as 5-5-5: go through 24 bits.
  TBitmap converted;
  TBitmap* source = &bitmap;
  if (bitmap.PixelFormat() == TPixelFormat::pf16bit) {
    converted.Assign(bitmap);
    converted.SetPixelFormat(TPixelFormat::pf24bit);
    source = &converted;
  }
  const std::vector<uint8_t> info = DibInfo(*source);
  ScreenWithPalette screen(palette);
  // The const access: writable access would give a bitmap that shares its pixels a copy.
  const uint8_t* pixels = std::as_const(*source).Bits();
  HBITMAP result =
      CreateDIBitmap(screen.get(), reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT,
                     pixels, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
  return reinterpret_cast<THandle>(result);
}

bool ReadDeviceBitmap(THandle handle, HPalette palette, TBitmap& target) {
  const auto device = reinterpret_cast<HBITMAP>(handle);
  BITMAP size = {};
  if (!handle || GetObjectA(device, sizeof size, &size) != sizeof size) return false;
  // Another program's bitmap: its size is checked by the bitmap before anything is allocated.
  TBitmap picture;
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(size.bmWidth, std::abs(size.bmHeight));
  if (!picture.GetEmpty()) {
    std::vector<uint8_t> info = DibInfo(picture);
    ScreenWithPalette screen(palette);
    const int lines =
        GetDIBits(screen.get(), device, 0, static_cast<UINT>(picture.Height()), picture.Bits(),
                  reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    if (lines != picture.Height()) return false;
  }
  target.Assign(picture);
  return true;
}

void DeleteDeviceBitmap(THandle handle) {
  if (handle) DeleteObject(reinterpret_cast<HGDIOBJ>(handle));
}

}  // namespace vestrel
