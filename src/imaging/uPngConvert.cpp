#include "imaging/uPngConvert.h"

#include <cstring>

#include "imaging/uPng.h"

namespace vestrel {

namespace {

// Writes the three low bytes of a looked-up colour.
inline void PutColor(uint8_t* d, uint32_t bgr) {
  d[0] = static_cast<uint8_t>(bgr);
  d[1] = static_cast<uint8_t>(bgr >> 8);
  d[2] = static_cast<uint8_t>(bgr >> 16);
}

// Samples stored whole: kBytes per pixel, the colour's red, green, blue bytes at kR, kG, kB
// and alpha at kA (-1 without alpha). Grey has kR = kG = kB.
template <int kBytes, int kR, int kG, int kB, int kA, bool kDense>
void ConvertDirect(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t* alpha, int32_t step,
                   const uint32_t*) {
  const int32_t s = kDense ? 1 : step;
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* p = row + i * kBytes;
    uint8_t* d = pixels + 3 * i * s;
    d[0] = p[kB];
    d[1] = p[kG];
    d[2] = p[kR];
  }
  if (kA >= 0 && alpha)
    for (int32_t i = 0; i < count; ++i)
      alpha[i * s] = row[i * kBytes + kA];
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Dense rows: each pixel is stored as a 4-byte word whose fourth byte the next pixel
// overwrites; the last pixel is stored in its three bytes so that nothing past the row is
// touched.
template <typename Color>
inline void PutDenseRow(uint8_t* pixels, int32_t count, Color color_of) {
  if (count <= 0) return;
  for (int32_t i = 0; i + 1 < count; ++i) {
    const uint32_t bgr = color_of(i);
    std::memcpy(pixels + 3 * i, &bgr, 4);
  }
  PutColor(pixels + 3 * (count - 1), color_of(count - 1));
}

// Red, green, blue (and a fourth byte) in memory order, turned into blue, green, red.
inline uint32_t SwapRgb(uint32_t rgbx) {
  return __builtin_bswap32(rgbx) >> 8;
}

// 8-bit RGB: the word at a pixel reaches into the next one, so the last pixel is read in bytes.
void ConvertRgb8Dense(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t*, int32_t,
                      const uint32_t*) {
  PutDenseRow(pixels, count, [&](int32_t i) {
    const uint8_t* p = row + 3 * i;
    return i + 1 < count ? SwapRgb(Load32(p))
                         : uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
  });
}

void ConvertRgba8Dense(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t* alpha, int32_t,
                       const uint32_t*) {
  PutDenseRow(pixels, count, [&](int32_t i) { return SwapRgb(Load32(row + 4 * i)); });
  if (alpha)
    for (int32_t i = 0; i < count; ++i)
      alpha[i] = row[4 * i + 3];
}

void ConvertGrey8Dense(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t*, int32_t,
                       const uint32_t*) {
  PutDenseRow(pixels, count, [&](int32_t i) { return row[i] * 0x010101u; });
}

void ConvertPalette8Dense(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t*, int32_t,
                          const uint32_t* lut) {
  PutDenseRow(pixels, count, [&](int32_t i) { return lut[row[i]]; });
}

// Samples of kBits (1, 2, 4 or 8) looked up in the table, packed from the most significant
// bits of each byte.
template <int kBits, bool kDense>
void ConvertIndexed(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t*, int32_t step,
                    const uint32_t* lut) {
  const int32_t s = kDense ? 1 : step;
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  int32_t i = 0;
  for (; i + kPerByte <= count; i += kPerByte) {
    const unsigned v = row[i / kPerByte];
    for (int k = 0; k < kPerByte; ++k)
      PutColor(pixels + 3 * (i + k) * s, lut[(v >> (8 - kBits * (k + 1))) & kMask]);
  }
  for (; i < count; ++i) {
    const unsigned v = row[i / kPerByte];
    const int k = i % kPerByte;
    PutColor(pixels + 3 * i * s, lut[(v >> (8 - kBits * (k + 1))) & kMask]);
  }
}

template <bool kDense>
TPngPixelConverter::TRowRoutine Routine(uint8_t color_type, uint8_t bit_depth) {
  switch (color_type * 32 + bit_depth) {
    case 0 * 32 + 1:
    case 3 * 32 + 1:
      return ConvertIndexed<1, kDense>;
    case 0 * 32 + 2:
    case 3 * 32 + 2:
      return ConvertIndexed<2, kDense>;
    case 0 * 32 + 4:
    case 3 * 32 + 4:
      return ConvertIndexed<4, kDense>;
    case 3 * 32 + 8:
      return kDense ? ConvertPalette8Dense : ConvertIndexed<8, kDense>;
    case 0 * 32 + 8:
      return kDense ? ConvertGrey8Dense : ConvertDirect<1, 0, 0, 0, -1, kDense>;
    case 0 * 32 + 16:
      return ConvertDirect<2, 0, 0, 0, -1, kDense>;
    case 2 * 32 + 8:
      return kDense ? ConvertRgb8Dense : ConvertDirect<3, 0, 1, 2, -1, kDense>;
    case 2 * 32 + 16:
      return ConvertDirect<6, 0, 2, 4, -1, kDense>;
    case 4 * 32 + 8:
      return ConvertDirect<2, 0, 0, 0, 1, kDense>;
    case 4 * 32 + 16:
      return ConvertDirect<4, 0, 0, 0, 2, kDense>;
    case 6 * 32 + 8:
      return kDense ? ConvertRgba8Dense : ConvertDirect<4, 0, 1, 2, 3, kDense>;
    case 6 * 32 + 16:
      return ConvertDirect<8, 0, 2, 4, 6, kDense>;
    default:
      return nullptr;
  }
}

uint32_t Grey(unsigned level) {
  return level * 0x010101u;
}

}  // namespace

TPngPixelConverter::TPngPixelConverter(uint8_t color_type, uint8_t bit_depth,
                                       const TPngPalBuffer* palette)
    : dense_(Routine<true>(color_type, bit_depth)), sparse_(Routine<false>(color_type, bit_depth)) {
  if (color_type == 3) {
    // Entries past the palette stay black.
    const int32_t entries = palette ? (palette->Count() < 256 ? palette->Count() : 256) : 0;
    for (int32_t k = 0; k < entries; ++k) {
      const TPngPaletteEntry& e = palette->Data()[k];
      lut_[k] = uint32_t{e.Blue} | uint32_t{e.Green} << 8 | uint32_t{e.Red} << 16;
    }
  } else if (color_type == 0 && (bit_depth == 1 || bit_depth == 2 || bit_depth == 4)) {
    // 1-bit 0 / 255, 2-bit sample * 85, 4-bit sample * 17: sample * 256 div (2^bits - 1),
    // at most 255.
    const unsigned levels = (1u << bit_depth) - 1;
    for (unsigned v = 0; v <= levels; ++v) {
      const unsigned level = v * 256 / levels;
      lut_[v] = Grey(level > 255 ? 255 : level);
    }
  }
}

}  // namespace vestrel
