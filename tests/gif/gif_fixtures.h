// Test helpers the GIF tests share: a small three-frame animation and loading from bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "gif/QxGifData.h"
#include "gif/QxGifImg.h"
#include "gif_builder.h"
#include "platform/stream.h"

namespace vestrel::testing {

// Red, green, blue, black.
inline const std::vector<uint32_t> kColors = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
inline const TColor kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

// Three frames: 4 x 2 red (delay 10), 2 x 2 green at (1, 0) (delay 3), 4 x 2 blue (no delay).
inline Bytes ThreeFrames() {
  return GifBuilder(4, 2, kColors)
      .ControlExtension(10, 0, false)
      .Image(0, 0, 4, 2, Bytes(8, 0))
      .ControlExtension(3, 0, false)
      .Image(1, 0, 2, 2, Bytes(4, 1))
      .Image(0, 0, 4, 2, Bytes(8, 2))
      .Finish();
}

inline void LoadBytes(TGIFImage& image, const Bytes& bytes) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  image.LoadFromStream(stream);
}

// A colour table of the RGB triples in rgb.
inline TColorTable TableOf(const Bytes& rgb) {
  TReadOnlyMemoryStream stream(rgb.data(), static_cast<int64_t>(rgb.size()));
  return TColorTable(static_cast<int32_t>(rgb.size()), stream);
}

}  // namespace vestrel::testing
