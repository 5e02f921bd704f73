#include "imaging/uPngFilter.h"

#include <cstring>

#include "imaging/uPngCpu.h"
#include "platform/exceptions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <smmintrin.h>
#define VESTREL_FILTERS_SSE41 1
#endif
#endif

namespace vestrel {

namespace {

void UnfilterUp(uint8_t* __restrict row, const uint8_t* __restrict raw, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i filtered = _mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_add_epi8(above, filtered));
  }
#endif
  for (; i < n; ++i)
    row[i] = static_cast<uint8_t>(row[i] + raw[i]);
}

// Byte-wise reconstructions for any pixel distance. At the start of a row the left and the
// upper left are zero (the row above reads as zeros for a first row already); a portion that
// continues a row finds its left in row[-bpp ..].
void UnfilterSubBytes(uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp, bool continued) {
  int32_t i = 0;
  if (!continued)
    for (; i < n && i < bpp; ++i)
      row[i] = raw[i];
  for (; i < n; ++i)
    row[i] = static_cast<uint8_t>(raw[i] + row[i - bpp]);
}

void UnfilterAverageBytes(uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp,
                          bool continued) {
  int32_t i = 0;
  if (!continued)
    for (; i < n && i < bpp; ++i)
      row[i] = static_cast<uint8_t>(raw[i] + (row[i] >> 1));
  for (; i < n; ++i)
    row[i] = static_cast<uint8_t>(raw[i] + ((row[i - bpp] + row[i]) >> 1));
}

// The byte above is overwritten by the result: the last bpp of them are kept aside, where the
// next pixel finds its upper left.
void UnfilterPaethBytes(uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp,
                        const uint8_t* upper_left) {
  uint8_t kept[8] = {};  // bpp is at most 8
  if (upper_left) std::memcpy(kept, upper_left, static_cast<size_t>(bpp));
  for (int32_t i = 0, k = 0; i < n; ++i, k = k + 1 == bpp ? 0 : k + 1) {
    const uint8_t above = row[i];
    const uint8_t left = i >= bpp || upper_left ? row[i - bpp] : 0;
    row[i] = static_cast<uint8_t>(raw[i] + PaethPredictor(left, above, kept[k]));
    kept[k] = above;
  }
}

#if defined(__SSE2__)

// Whole pixels of 3, 4, 6 or 8 bytes, one pixel per step. Exact loads and stores move one pixel,
// so that nothing beyond the row is touched, and go through general registers in whole words:
// assembling a pixel in memory from smaller pieces would stall the load that follows.
template <typename T>
T LoadWord(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void StoreWord(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

template <int kBpp>
__m128i LoadPixel(const uint8_t* p) {
  if (kBpp == 3)
    return _mm_cvtsi32_si128(static_cast<int>(LoadWord<uint16_t>(p) | uint32_t{p[2]} << 16));
  if (kBpp == 4) return _mm_cvtsi32_si128(static_cast<int>(LoadWord<uint32_t>(p)));
  if (kBpp == 6)
    return _mm_cvtsi64_si128(
        static_cast<long long>(LoadWord<uint32_t>(p) | uint64_t{LoadWord<uint16_t>(p + 4)} << 32));
  return _mm_cvtsi64_si128(static_cast<long long>(LoadWord<uint64_t>(p)));
}

template <int kBpp>
void StorePixel(uint8_t* p, __m128i bytes) {
  if (kBpp == 3 || kBpp == 4) {
    const uint32_t v = static_cast<uint32_t>(_mm_cvtsi128_si32(bytes));
    if (kBpp == 4) {
      StoreWord<uint32_t>(p, v);
    } else {
      StoreWord<uint16_t>(p, static_cast<uint16_t>(v));
      p[2] = static_cast<uint8_t>(v >> 16);
    }
    return;
  }
  const uint64_t v = static_cast<uint64_t>(_mm_cvtsi128_si64(bytes));
  if (kBpp == 8) {
    StoreWord<uint64_t>(p, v);
  } else {
    StoreWord<uint32_t>(p, static_cast<uint32_t>(v));
    StoreWord<uint16_t>(p + 4, static_cast<uint16_t>(v >> 32));
  }
}

// One instruction for a pixel followed by another: a word of 4 bytes for 3-byte pixels and of
// 8 bytes for 6-byte ones, reaching into the next pixel.
template <int kBpp>
__m128i LoadWide(const uint8_t* p) {
  if (kBpp <= 4) return _mm_cvtsi32_si128(LoadWord<int32_t>(p));
  return _mm_cvtsi64_si128(LoadWord<long long>(p));
}

template <int kBpp>
void StoreWide(uint8_t* p, __m128i bytes) {
  if (kBpp <= 4)
    StoreWord<int32_t>(p, _mm_cvtsi128_si32(bytes));
  else
    StoreWord<long long>(p, _mm_cvtsi128_si64(bytes));
}

// The pixel left of a portion: zero at the start of a row.
template <int kBpp>
__m128i LeftPixel(const uint8_t* p, bool continued) {
  return continued ? LoadPixel<kBpp>(p - kBpp) : _mm_setzero_si128();
}

// Stores reconstruct(above, filtered) for every pixel of a row, the bytes of a pixel in the low
// lanes. While another pixel follows, pixels move in wide words: the pixel above the next one is
// read before the wide store reaches into it, and the next store writes over what it left there.
template <int kBpp, typename Reconstruct>
__attribute__((always_inline)) inline void ForEachPixel(uint8_t* row, const uint8_t* raw, int32_t n,
                                                        Reconstruct& reconstruct) {
  if constexpr (kBpp == 4 || kBpp == 8) {  // a pixel is a word already
    for (int32_t i = 0; i < n; i += kBpp)
      StorePixel<kBpp>(row + i, reconstruct(LoadPixel<kBpp>(row + i), LoadPixel<kBpp>(raw + i)));
    return;
  }
  if (n <= 0) return;
  __m128i above = LoadPixel<kBpp>(row);
  int32_t i = 0;
  for (; i + 2 * kBpp < n; i += kBpp) {
    const __m128i next_above = LoadWide<kBpp>(row + i + kBpp);
    StoreWide<kBpp>(row + i, reconstruct(above, LoadWide<kBpp>(raw + i)));
    above = next_above;
  }
  for (; i < n; i += kBpp) {
    const __m128i next_above = i + kBpp < n ? LoadPixel<kBpp>(row + i + kBpp) : above;
    StorePixel<kBpp>(row + i, reconstruct(above, LoadPixel<kBpp>(raw + i)));
    above = next_above;
  }
}

// The whole-pixel reconstructions below are written once and compiled twice: for the baseline,
// and with the three-operand instructions of AVX where the processor has them, which spare the
// register copies in the chain from one pixel to the next (a third of the time of Average).
#define VESTREL_INLINE __attribute__((always_inline)) inline

template <int kBpp>
VESTREL_INLINE void SubPixels(uint8_t* row, const uint8_t* raw, int32_t n, bool continued) {
  __m128i a = LeftPixel<kBpp>(row, continued);
  auto sub = [&a](__m128i, __m128i x) { return a = _mm_add_epi8(a, x); };
  ForEachPixel<kBpp>(row, raw, n, sub);
}

// The average rounded down is the complement of the rounded-up average of the complements:
// (a + b) >> 1 = ~avg(~a, ~b). Carried as its complement, the left pixel goes through two
// instructions per pixel: ~a' = ~(~avg(~a, ~b) + x) = avg(~a, ~b) - x.
template <int kBpp>
VESTREL_INLINE void AveragePixels(uint8_t* row, const uint8_t* raw, int32_t n, bool continued) {
  const __m128i ones = _mm_set1_epi8(-1);
  __m128i not_a = _mm_xor_si128(LeftPixel<kBpp>(row, continued), ones);
  auto average = [&](__m128i b, __m128i x) {
    not_a = _mm_sub_epi8(_mm_avg_epu8(not_a, _mm_xor_si128(b, ones)), x);
    return _mm_xor_si128(not_a, ones);
  };
  ForEachPixel<kBpp>(row, raw, n, average);
}

inline __m128i Abs16(__m128i x) {
  return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

inline __m128i Select(__m128i mask, __m128i if_set, __m128i if_clear) {
  return _mm_or_si128(_mm_and_si128(mask, if_set), _mm_andnot_si128(mask, if_clear));
}

// Only the left neighbour a depends on the previous pixel, so everything that needs b and c
// alone is worked out first and the chain from one pixel to the next stays short. Values stay
// in 16-bit lanes throughout; the sum is reduced to a byte by masking.
struct TPaethSse2 {
  __m128i a, c;  // left (reconstructed) and upper left

  __m128i operator()(__m128i above, __m128i filtered) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_unpacklo_epi8(above, zero);
    const __m128i x = _mm_unpacklo_epi8(filtered, zero);
    // With p = a + b - c: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |(b - c) + (a - c)|.
    const __m128i b_c = _mm_sub_epi16(b, c);
    const __m128i pa = Abs16(b_c);
    const __m128i a_c = _mm_sub_epi16(a, c);
    const __m128i pb = _mm_max_epi16(a_c, _mm_sub_epi16(c, a));
    const __m128i pc = Abs16(_mm_add_epi16(b_c, a_c));
    // a when pa is the smallest, else b when pb <= pc, else c.
    const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i b_or_c = Select(_mm_cmpgt_epi16(pb, pc), c, b);
    const __m128i predicted = Select(not_a, b_or_c, a);
    a = _mm_and_si128(_mm_add_epi16(predicted, x), _mm_set1_epi16(0xFF));
    c = b;
    return _mm_packus_epi16(a, zero);
  }
};

// Left and upper left of a portion's first pixel, in 16-bit lanes.
template <int kBpp, typename Paeth>
VESTREL_INLINE void PaethPixels(uint8_t* row, const uint8_t* raw, int32_t n,
                                const uint8_t* upper_left) {
  const __m128i zero = _mm_setzero_si128();
  Paeth paeth{_mm_unpacklo_epi8(LeftPixel<kBpp>(row, upper_left != nullptr), zero),
              upper_left ? _mm_unpacklo_epi8(LoadPixel<kBpp>(upper_left), zero) : zero};
  ForEachPixel<kBpp>(row, raw, n, paeth);
}

#if defined(VESTREL_FILTERS_SSE41)

// Paeth with the single-instruction absolute value and blend of SSSE3 and SSE 4.1, which
// shorten the chain from pixel to pixel by a third.
struct TPaethSse41 {
  __m128i a, c;

  __attribute__((target("sse4.1"))) __m128i operator()(__m128i above, __m128i filtered) {
    const __m128i b = _mm_cvtepu8_epi16(above);
    const __m128i x = _mm_cvtepu8_epi16(filtered);
    const __m128i b_c = _mm_sub_epi16(b, c);
    const __m128i pa = _mm_abs_epi16(b_c);
    const __m128i a_c = _mm_sub_epi16(a, c);
    const __m128i pb = _mm_abs_epi16(a_c);
    const __m128i pc = _mm_abs_epi16(_mm_add_epi16(b_c, a_c));
    const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i b_or_c = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
    const __m128i predicted = _mm_blendv_epi8(a, b_or_c, not_a);
    a = _mm_and_si128(_mm_add_epi16(predicted, x), _mm_set1_epi16(0xFF));
    c = b;
    return _mm_packus_epi16(a, _mm_setzero_si128());
  }
};

template <int kBpp>
__attribute__((target("sse4.1"))) void PaethPixelsSse41(uint8_t* row, const uint8_t* raw, int32_t n,
                                                        const uint8_t* upper_left) {
  PaethPixels<kBpp, TPaethSse41>(row, raw, n, upper_left);
}

#endif

// Sub (1), Average (3) or Paeth (4) of kBpp-byte pixels.
template <int kBpp, typename Paeth>
VESTREL_INLINE void UnfilterPixelsWith(uint8_t filter_type, uint8_t* row, const uint8_t* raw,
                                       int32_t n, const uint8_t* upper_left) {
  if (filter_type == 1)
    SubPixels<kBpp>(row, raw, n, upper_left != nullptr);
  else if (filter_type == 3)
    AveragePixels<kBpp>(row, raw, n, upper_left != nullptr);
  else
    PaethPixels<kBpp, Paeth>(row, raw, n, upper_left);
}

#if defined(VESTREL_FILTERS_SSE41)

template <int kBpp>
__attribute__((target("avx"))) void UnfilterPixelsAvx(uint8_t filter_type, uint8_t* row,
                                                      const uint8_t* raw, int32_t n,
                                                      const uint8_t* upper_left) {
  UnfilterPixelsWith<kBpp, TPaethSse41>(filter_type, row, raw, n, upper_left);
}

#endif

// Sub, Average or Paeth of kBpp-byte pixels, in the best instructions the processor has.
template <int kBpp>
void UnfilterPixelsOf(uint8_t filter_type, uint8_t* row, const uint8_t* raw, int32_t n,
                      const uint8_t* upper_left) {
#if defined(VESTREL_FILTERS_SSE41)
  if (UseAvx()) return UnfilterPixelsAvx<kBpp>(filter_type, row, raw, n, upper_left);
  if (filter_type == 4 && UseSse41()) return PaethPixelsSse41<kBpp>(row, raw, n, upper_left);
#endif
  UnfilterPixelsWith<kBpp, TPaethSse2>(filter_type, row, raw, n, upper_left);
}

#undef VESTREL_INLINE

// True when the row (of filter type 1, 3 or 4) was handled as whole pixels.
bool UnfilterPixels(uint8_t filter_type, uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp,
                    const uint8_t* upper_left) {
  if (n % bpp != 0) return false;
  switch (bpp) {
    case 3:
      UnfilterPixelsOf<3>(filter_type, row, raw, n, upper_left);
      return true;
    case 4:
      UnfilterPixelsOf<4>(filter_type, row, raw, n, upper_left);
      return true;
    case 6:
      UnfilterPixelsOf<6>(filter_type, row, raw, n, upper_left);
      return true;
    case 8:
      UnfilterPixelsOf<8>(filter_type, row, raw, n, upper_left);
      return true;
    default:
      return false;
  }
}

#else

bool UnfilterPixels(uint8_t, uint8_t*, const uint8_t*, int32_t, int32_t, const uint8_t*) {
  return false;
}

#endif

}  // namespace

void Unfilter(uint8_t filter_type, uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp,
              const uint8_t* upper_left) {
  switch (filter_type) {
    case 0:
      if (n > 0) std::memcpy(row, raw, static_cast<size_t>(n));  // an empty row has no bytes
      return;
    case 2:
      UnfilterUp(row, raw, n);
      return;
    case 1:
    case 3:
    case 4:
      if (UnfilterPixels(filter_type, row, raw, n, bpp, upper_left)) return;
      if (filter_type == 1)
        UnfilterSubBytes(row, raw, n, bpp, upper_left != nullptr);
      else if (filter_type == 3)
        UnfilterAverageBytes(row, raw, n, bpp, upper_left != nullptr);
      else
        UnfilterPaethBytes(row, raw, n, bpp, upper_left);
      return;
    default:
      throw Exception("Unknown filter type");
  }
}

}  // namespace vestrel
