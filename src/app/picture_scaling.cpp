#include "app/picture_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vestrel {

namespace {

// The source pixels one target pixel reads on one axis, with their weights (summing to 1).
struct TTaps {
  int32_t First = 0;
  std::vector<float> Weights;
};

// The triangle filter for a source of `from` pixels mapped onto `to` pixels: centred on each
// target pixel's centre in source coordinates, one source pixel wide each side when enlarging,
// as wide as one target pixel covers when reducing. Taps beyond the edges are left out and the
// rest weighed up to a whole.
std::vector<TTaps> Filter(int32_t from, int32_t to) {
  std::vector<TTaps> taps(static_cast<size_t>(to));
  const double scale = static_cast<double>(to) / from;
  const double radius = std::max(1.0, 1.0 / scale);
  for (int32_t i = 0; i < to; ++i) {
    const double centre = (i + 0.5) / scale - 0.5;
    const int32_t first = std::max(0, static_cast<int32_t>(std::floor(centre - radius)) + 1);
    const int32_t last = std::min(from - 1, static_cast<int32_t>(std::ceil(centre + radius)) - 1);
    std::vector<double> weights;
    double sum = 0;
    for (int32_t s = first; s <= last; ++s) {
      const double weight = std::max(0.0, 1.0 - std::abs(s - centre) / radius);
      weights.push_back(weight);
      sum += weight;
    }
    TTaps& tap = taps[static_cast<size_t>(i)];
    tap.First = first;
    if (sum <= 0) {  // cannot happen for a centre inside the source; keep one whole tap
      tap.First = std::clamp(static_cast<int32_t>(std::lround(centre)), 0, from - 1);
      tap.Weights = {1.0f};
      continue;
    }
    for (double weight : weights)
      tap.Weights.push_back(static_cast<float>(weight / sum));
  }
  return taps;
}

using TPixel = std::array<float, 3>;  // blue, green, red

uint8_t ToByte(float value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

void ScalePicture(const TBitmap& source, int32_t width, int32_t height, TBitmap& target) {
  target.SetSize(0, 0);
  target.SetPixelFormat(TPixelFormat::pf24bit);
  const int32_t source_width = const_cast<TBitmap&>(source).GetWidth();
  const int32_t source_height = const_cast<TBitmap&>(source).GetHeight();
  if (source_width <= 0 || source_height <= 0 || width <= 0 || height <= 0) return;

  // The source in colour channels, whatever its pixel format.
  std::vector<TPixel> pixels(static_cast<size_t>(source_width) * source_height);
  for (int32_t y = 0; y < source_height; ++y) {
    for (int32_t x = 0; x < source_width; ++x) {
      const TColor color = source.GetPixel(x, y);
      pixels[static_cast<size_t>(y) * source_width + x] = {static_cast<float>(GetBValue(color)),
                                                           static_cast<float>(GetGValue(color)),
                                                           static_cast<float>(GetRValue(color))};
    }
  }

  // Rows first, then columns.
  const std::vector<TTaps> across = Filter(source_width, width);
  std::vector<TPixel> rows(static_cast<size_t>(width) * source_height);
  for (int32_t y = 0; y < source_height; ++y) {
    const TPixel* in = &pixels[static_cast<size_t>(y) * source_width];
    for (int32_t x = 0; x < width; ++x) {
      const TTaps& tap = across[static_cast<size_t>(x)];
      TPixel sum{};
      for (size_t k = 0; k < tap.Weights.size(); ++k) {
        const int32_t s = tap.First + static_cast<int32_t>(k);
        for (int c = 0; c < 3; ++c)
          sum[c] += in[s][c] * tap.Weights[k];
      }
      rows[static_cast<size_t>(y) * width + x] = sum;
    }
  }

  const std::vector<TTaps> down = Filter(source_height, height);
  target.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    const TTaps& tap = down[static_cast<size_t>(y)];
    uint8_t* out = target.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      TPixel sum{};
      for (size_t k = 0; k < tap.Weights.size(); ++k) {
        const int32_t s = tap.First + static_cast<int32_t>(k);
        const TPixel& in = rows[static_cast<size_t>(s) * width + x];
        for (int c = 0; c < 3; ++c)
          sum[c] += in[c] * tap.Weights[k];
      }
      for (int c = 0; c < 3; ++c)
        out[3 * x + c] = ToByte(sum[c]);
    }
  }
}

}  // namespace vestrel
