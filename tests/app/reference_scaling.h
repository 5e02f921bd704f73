// A second resampler, written apart from ScalePicture, that tests compare the program's pictures
// with: each target pixel evaluated directly as the triangle-weighted mean of the source pixels
// around its centre (in both directions at once, in double precision), one source pixel wide
// each side when enlarging and one target pixel's coverage wide when reducing. Its results may
// differ from ScalePicture's by rounding: kReferenceScalingTolerance per colour channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/bitmap.h"

namespace vestrel {

constexpr int kReferenceScalingTolerance = 2;

// The triangle weights of the source pixels along one axis for target pixel i.
struct TReferenceAxis {
  double Centre;
  double Radius;
  double Weight(int32_t source) const {
    return std::max(0.0, 1.0 - std::abs(source - Centre) / Radius);
  }
};

inline TReferenceAxis ReferenceAxis(int32_t from, int32_t to, int32_t i) {
  const double ratio = static_cast<double>(from) / to;  // source pixels per target pixel
  return TReferenceAxis{(i + 0.5) * ratio - 0.5, std::max(1.0, ratio)};
}

// The colour of target pixel (x, y) when source is resampled to width x height.
inline TColor ReferenceScaledPixel(const TBitmap& source, int32_t width, int32_t height, int32_t x,
                                   int32_t y) {
  auto& bitmap = const_cast<TBitmap&>(source);
  const int32_t from_width = bitmap.GetWidth();
  const int32_t from_height = bitmap.GetHeight();
  const TReferenceAxis across = ReferenceAxis(from_width, width, x);
  const TReferenceAxis down = ReferenceAxis(from_height, height, y);
  double sum[3] = {0, 0, 0};
  double total = 0;
  for (int32_t sy = 0; sy < from_height; ++sy) {
    const double wy = down.Weight(sy);
    if (wy <= 0) continue;
    for (int32_t sx = 0; sx < from_width; ++sx) {
      const double w = wy * across.Weight(sx);
      if (w <= 0) continue;
      const TColor color = source.GetPixel(sx, sy);
      sum[0] += w * GetRValue(color);
      sum[1] += w * GetGValue(color);
      sum[2] += w * GetBValue(color);
      total += w;
    }
  }
  if (total <= 0) return 0;
  const auto channel = [&](int c) {
    return static_cast<uint8_t>(std::clamp(std::lround(sum[c] / total), 0L, 255L));
  };
  return RGB(channel(0), channel(1), channel(2));
}

// Whether two colours differ by at most the tolerance in every channel.
inline bool NearColor(TColor a, TColor b, int tolerance = kReferenceScalingTolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

}  // namespace vestrel
