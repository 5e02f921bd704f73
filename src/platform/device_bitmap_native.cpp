// Device bitmaps of the simulated true-colour display: numbered pixel colour tables.
#include <map>
#include <vector>

#include "platform/bitmap.h"
#include "platform/device_bitmap.h"

namespace vestrel {

namespace {

struct TDeviceBitmap {
  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<TColor> Pixels;  // rows from the top
};

struct TDeviceBitmaps {
  std::map<THandle, TDeviceBitmap> bitmaps;
  THandle next_handle = 0x8000;
};

// Never destroyed: the simulated clipboard, a static of the window system, frees the bitmap
// it holds at the end of the program.
TDeviceBitmaps& Bitmaps() {
  static auto* bitmaps = new TDeviceBitmaps;
  return *bitmaps;
}

}  // namespace

THandle CreateDeviceBitmap(TBitmap& bitmap, HPalette) {
  if (bitmap.GetEmpty()) return 0;
  TDeviceBitmap device;
  device.Width = bitmap.Width();
  device.Height = bitmap.Height();
  device.Pixels.reserve(static_cast<size_t>(device.Width) * static_cast<size_t>(device.Height));
  for (int32_t y = 0; y < device.Height; ++y)
    for (int32_t x = 0; x < device.Width; ++x)
      device.Pixels.push_back(bitmap.GetPixel(x, y));
  const THandle handle = Bitmaps().next_handle++;
  Bitmaps().bitmaps[handle] = std::move(device);
  return handle;
}

bool ReadDeviceBitmap(THandle handle, HPalette, TBitmap& target) {
  const auto found = Bitmaps().bitmaps.find(handle);
  if (found == Bitmaps().bitmaps.end()) return false;
  const TDeviceBitmap& device = found->second;
  TBitmap picture;
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(device.Width, device.Height);
  size_t i = 0;
  for (int32_t y = 0; y < device.Height; ++y)
    for (int32_t x = 0; x < device.Width; ++x)
      picture.SetPixel(x, y, device.Pixels[i++]);
  target.Assign(picture);
  return true;
}

void DeleteDeviceBitmap(THandle handle) {
  Bitmaps().bitmaps.erase(handle);
}

namespace simulated_display {

int LiveDeviceBitmapCount() {
  return static_cast<int>(Bitmaps().bitmaps.size());
}

}  // namespace simulated_display

}  // namespace vestrel
