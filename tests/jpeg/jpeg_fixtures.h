// JPEG files made in the test with plain libjpeg calls, and small helpers around them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/stream.h"
#include "platform/types.h"

namespace vestrel::testing {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};
using RgbPattern = std::function<Rgb(int x, int y)>;
// Four stored samples C, M, Y, K of a pixel, as they go into the file.
using CmykPattern = std::function<std::array<uint8_t, 4>(int x, int y)>;

struct JpegSettings {
  int quality = 95;
  bool progressive = false;
  bool gray = false;
  int restart_rows = 0;
  bool full_chroma = false;  // 1 x 1 sampling of every component instead of 2 x 2 for luma
};

Bytes MakeJpeg(int width, int height, const RgbPattern& pattern, const JpegSettings& settings = {});
// CMYK file; with adobe an Adobe marker is written (and readers invert the samples), ycck
// stores the YCCK transform (always with an Adobe marker).
Bytes MakeCmykJpeg(int width, int height, const CmykPattern& pattern, bool adobe, bool ycck);

// A colourful, smooth picture.
Rgb Gradient(int x, int y);

void Load(TMemoryStream& stream, const Bytes& bytes);
Bytes Contents(TMemoryStream& stream);

// Blue, green, red bytes of a bitmap's pixels, top row first (palette pixels looked up).
Bytes PixelsBGR(TBitmap& bitmap);

// Plain libjpeg decode with default settings: blue, green, red rows (gray replicated).
Bytes DecodePlain(const Bytes& jpeg, int* width = nullptr, int* height = nullptr);

// The peer test data folder, empty when it is absent.
std::string PeersDir();
bool ReadFile(const std::string& path, Bytes& bytes);

}  // namespace vestrel::testing
