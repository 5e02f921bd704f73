#include "imaging/uPngConvert.h"

#include <cstring>

#include "imaging/uPng.h"
#include "imaging/uPngCpu.h"

#if defined(__SSE2__) && defined(__GNUC__)
#include <tmmintrin.h>
#define VESTREL_CONVERT_SSSE3 1
#endif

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

// Four looked-up colours at a time, packed into three words; the rest one by one.
void ConvertPalette8Dense(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t*, int32_t,
                          const uint32_t* lut) {
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const uint64_t c0 = lut[row[i]], c1 = lut[row[i + 1]], c2 = lut[row[i + 2]],
                   c3 = lut[row[i + 3]];
    // Stored straight from registers: words assembled in memory first would stall the store.
    const uint64_t low = c0 | c1 << 24 | c2 << 48;
    const uint32_t high = static_cast<uint32_t>(c2 >> 16 | c3 << 8);
    std::memcpy(pixels + 3 * i, &low, 8);
    std::memcpy(pixels + 3 * i + 8, &high, 4);
  }
  for (; i < count; ++i)
    PutColor(pixels + 3 * i, lut[row[i]]);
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

// Samples of fewer than 8 bits, a whole byte at a time: the converter's byte table holds the
// colours of all the pixels of each byte value.
template <int kBits>
void ConvertIndexedBytes(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t* alpha,
                         int32_t step, const uint32_t* lut) {
  constexpr int kPerByte = 8 / kBits;
  const auto* table = reinterpret_cast<const uint8_t*>(lut + 256);
  const int32_t whole = count / kPerByte;
  for (int32_t k = 0; k < whole; ++k)
    std::memcpy(pixels + 3 * kPerByte * k, table + 3 * kPerByte * row[k], 3 * kPerByte);
  const int32_t done = whole * kPerByte;
  ConvertIndexed<kBits, true>(row + whole, count - done, pixels + 3 * done, alpha, step, lut);
}

#if defined(VESTREL_CONVERT_SSSE3)

// Whole-vector conversions: every load and store of 16 bytes stays inside the row and the
// bitmap row (the stores overlap the next pixels, which the next step writes again); the last
// pixels go through the baseline routine.
#define VESTREL_SSSE3 __attribute__((target("ssse3")))

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

VESTREL_SSSE3 void ConvertRgb8Ssse3(const uint8_t* row, int32_t count, uint8_t* pixels,
                                    uint8_t* alpha, int32_t step, const uint32_t* lut) {
  const __m128i bgr = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
  int32_t i = 0;
  for (; i + 6 <= count; i += 4)
    Store16(pixels + 3 * i, _mm_shuffle_epi8(Load16(row + 3 * i), bgr));
  ConvertRgb8Dense(row + 3 * i, count - i, pixels + 3 * i, alpha, step, lut);
}

VESTREL_SSSE3 void ConvertRgba8Ssse3(const uint8_t* row, int32_t count, uint8_t* pixels,
                                     uint8_t* alpha, int32_t step, const uint32_t* lut) {
  const __m128i bgr = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m128i alphas =
      _mm_setr_epi8(3, 7, 11, 15, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  int32_t i = 0;
  for (; i + 6 <= count; i += 4) {
    const __m128i v = Load16(row + 4 * i);
    Store16(pixels + 3 * i, _mm_shuffle_epi8(v, bgr));
    if (alpha) {
      const int32_t a = _mm_cvtsi128_si32(_mm_shuffle_epi8(v, alphas));
      std::memcpy(alpha + i, &a, 4);
    }
  }
  ConvertRgba8Dense(row + 4 * i, count - i, pixels + 3 * i, alpha ? alpha + i : nullptr, step, lut);
}

VESTREL_SSSE3 void ConvertGrey8Ssse3(const uint8_t* row, int32_t count, uint8_t* pixels,
                                     uint8_t* alpha, int32_t step, const uint32_t* lut) {
  const __m128i s0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i s1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i s2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i v = Load16(row + i);
    Store16(pixels + 3 * i, _mm_shuffle_epi8(v, s0));
    Store16(pixels + 3 * i + 16, _mm_shuffle_epi8(v, s1));
    Store16(pixels + 3 * i + 32, _mm_shuffle_epi8(v, s2));
  }
  ConvertGrey8Dense(row + i, count - i, pixels + 3 * i, alpha, step, lut);
}

// 16-bit samples: the high bytes of two pixels a step, stored as eight bytes.
template <int kBytes>
VESTREL_SSSE3 void ConvertRgb16Ssse3(const uint8_t* row, int32_t count, uint8_t* pixels,
                                     uint8_t* alpha, int32_t step, const uint32_t* lut) {
  const __m128i bgr = _mm_setr_epi8(4, 2, 0, kBytes + 4, kBytes + 2, kBytes, -1, -1, -1, -1, -1, -1,
                                    -1, -1, -1, -1);
  int32_t i = 0;
  for (; 2 * kBytes * (i / 2) + 16 <= kBytes * count && i + 3 <= count; i += 2) {
    const __m128i v = _mm_shuffle_epi8(Load16(row + kBytes * i), bgr);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + 3 * i), v);
    if (kBytes == 8 && alpha) {
      alpha[i] = row[8 * i + 6];
      alpha[i + 1] = row[8 * i + 14];
    }
  }
  if (kBytes == 6)
    ConvertDirect<6, 0, 2, 4, -1, true>(row + 6 * i, count - i, pixels + 3 * i, nullptr, step, lut);
  else
    ConvertDirect<8, 0, 2, 4, 6, true>(row + 8 * i, count - i, pixels + 3 * i,
                                       alpha ? alpha + i : nullptr, step, lut);
}

#undef VESTREL_SSSE3

// The whole-vector routine of a colour type and bit depth, or null.
TPngPixelConverter::TRowRoutine Ssse3Routine(uint8_t color_type, uint8_t bit_depth) {
  switch (color_type * 32 + bit_depth) {
    case 0 * 32 + 8:
      return ConvertGrey8Ssse3;
    case 2 * 32 + 8:
      return ConvertRgb8Ssse3;
    case 6 * 32 + 8:
      return ConvertRgba8Ssse3;
    case 2 * 32 + 16:
      return ConvertRgb16Ssse3<6>;
    case 6 * 32 + 16:
      return ConvertRgb16Ssse3<8>;
    default:
      return nullptr;
  }
}

#else

TPngPixelConverter::TRowRoutine Ssse3Routine(uint8_t, uint8_t) {
  return nullptr;
}

#endif

template <bool kDense>
TPngPixelConverter::TRowRoutine Routine(uint8_t color_type, uint8_t bit_depth) {
  switch (color_type * 32 + bit_depth) {
    case 0 * 32 + 1:
    case 3 * 32 + 1:
      return kDense ? ConvertIndexedBytes<1> : ConvertIndexed<1, kDense>;
    case 0 * 32 + 2:
    case 3 * 32 + 2:
      return kDense ? ConvertIndexedBytes<2> : ConvertIndexed<2, kDense>;
    case 0 * 32 + 4:
    case 3 * 32 + 4:
      return kDense ? ConvertIndexedBytes<4> : ConvertIndexed<4, kDense>;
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
  if ((color_type == 0 || color_type == 3) &&
      (bit_depth == 1 || bit_depth == 2 || bit_depth == 4)) {
    // The colours of every pixel that each byte value holds, in the bitmap's byte order.
    const unsigned per_byte = 8 / bit_depth, mask = (1u << bit_depth) - 1;
    auto* table = reinterpret_cast<uint8_t*>(lut_ + 256);
    for (unsigned byte = 0; byte < 256; ++byte)
      for (unsigned k = 0; k < per_byte; ++k) {
        const uint32_t color = lut_[(byte >> (8 - bit_depth * (k + 1))) & mask];
        PutColor(table + 3 * (per_byte * byte + k), color);
      }
  }
  if (UseSsse3())
    if (const TRowRoutine routine = Ssse3Routine(color_type, bit_depth)) dense_ = routine;
}

}  // namespace vestrel
