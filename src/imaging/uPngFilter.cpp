#include "imaging/uPngFilter.h"

#include <cstring>

#include "platform/exceptions.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <smmintrin.h>
#define VESTREL_PAETH_SSE41 1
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

// The byte above is overwritten by the result; once a filtered byte is used, its place in raw
// keeps the byte above, where the next pixel finds its upper left.
void UnfilterPaethBytes(uint8_t* row, uint8_t* raw, int32_t n, int32_t bpp,
                        const uint8_t* upper_left) {
  int32_t i = 0;
  for (; i < n && i < bpp; ++i) {
    const uint8_t above = row[i];
    const uint8_t predicted = upper_left ? PaethPredictor(row[i - bpp], above, upper_left[i])
                                         : PaethPredictor(0, above, 0);
    row[i] = static_cast<uint8_t>(raw[i] + predicted);
    raw[i] = above;
  }
  for (; i < n; ++i) {
    const uint8_t above = row[i];
    row[i] = static_cast<uint8_t>(raw[i] + PaethPredictor(row[i - bpp], above, raw[i - bpp]));
    raw[i] = above;
  }
}

#if defined(__SSE2__)

// Whole pixels of 3, 4, 6 or 8 bytes, one pixel per step in 16-bit lanes. Loads and stores
// move exactly one pixel, so that nothing beyond the row is touched, and go through general
// registers in whole words: assembling a pixel in memory from smaller pieces would stall the
// load that follows.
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

// The pixel left of a portion: zero at the start of a row.
template <int kBpp>
__m128i LeftPixel(const uint8_t* p, bool continued) {
  return continued ? LoadPixel<kBpp>(p - kBpp) : _mm_setzero_si128();
}

template <int kBpp>
void UnfilterSubPixels(uint8_t* row, const uint8_t* raw, int32_t n, bool continued) {
  __m128i a = LeftPixel<kBpp>(row, continued);
  for (int32_t i = 0; i < n; i += kBpp) {
    a = _mm_add_epi8(a, LoadPixel<kBpp>(raw + i));
    StorePixel<kBpp>(row + i, a);
  }
}

template <int kBpp>
void UnfilterAveragePixels(uint8_t* row, const uint8_t* raw, int32_t n, bool continued) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i a = LeftPixel<kBpp>(row, continued);
  for (int32_t i = 0; i < n; i += kBpp) {
    const __m128i b = LoadPixel<kBpp>(row + i);
    // avg_epu8 rounds up; take the odd bit of a + b back off to round down.
    const __m128i average =
        _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
    a = _mm_add_epi8(average, LoadPixel<kBpp>(raw + i));
    StorePixel<kBpp>(row + i, a);
  }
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
template <int kBpp>
void UnfilterPaethPixels(uint8_t* row, const uint8_t* raw, int32_t n, const uint8_t* upper_left) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_byte = _mm_set1_epi16(0xFF);
  __m128i a =
      _mm_unpacklo_epi8(LeftPixel<kBpp>(row, upper_left != nullptr), zero);  // left, reconstructed
  __m128i c = upper_left ? _mm_unpacklo_epi8(LoadPixel<kBpp>(upper_left), zero) : zero;
  for (int32_t i = 0; i < n; i += kBpp) {
    const __m128i b = _mm_unpacklo_epi8(LoadPixel<kBpp>(row + i), zero);
    const __m128i x = _mm_unpacklo_epi8(LoadPixel<kBpp>(raw + i), zero);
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
    a = _mm_and_si128(_mm_add_epi16(predicted, x), low_byte);
    StorePixel<kBpp>(row + i, _mm_packus_epi16(a, zero));
    c = b;
  }
}

#if defined(VESTREL_PAETH_SSE41)

// The same with the single-instruction absolute value and blend of SSSE3 and SSE 4.1, which
// shorten the chain from pixel to pixel by a third. Chosen at run time where the processor
// has them.
template <int kBpp>
__attribute__((target("sse4.1"))) void UnfilterPaethPixelsSse41(uint8_t* row, const uint8_t* raw,
                                                                int32_t n,
                                                                const uint8_t* upper_left) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_byte = _mm_set1_epi16(0xFF);
  __m128i a = _mm_unpacklo_epi8(LeftPixel<kBpp>(row, upper_left != nullptr), zero);
  __m128i c = upper_left ? _mm_unpacklo_epi8(LoadPixel<kBpp>(upper_left), zero) : zero;
  for (int32_t i = 0; i < n; i += kBpp) {
    const __m128i b = _mm_cvtepu8_epi16(LoadPixel<kBpp>(row + i));
    const __m128i x = _mm_cvtepu8_epi16(LoadPixel<kBpp>(raw + i));
    const __m128i b_c = _mm_sub_epi16(b, c);
    const __m128i pa = _mm_abs_epi16(b_c);
    const __m128i a_c = _mm_sub_epi16(a, c);
    const __m128i pb = _mm_abs_epi16(a_c);
    const __m128i pc = _mm_abs_epi16(_mm_add_epi16(b_c, a_c));
    const __m128i not_a = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i b_or_c = _mm_blendv_epi8(b, c, _mm_cmpgt_epi16(pb, pc));
    const __m128i predicted = _mm_blendv_epi8(a, b_or_c, not_a);
    a = _mm_and_si128(_mm_add_epi16(predicted, x), low_byte);
    StorePixel<kBpp>(row + i, _mm_packus_epi16(a, zero));
    c = b;
  }
}

bool g_use_sse41 = __builtin_cpu_supports("sse4.1");

bool HasSse41() {
  return g_use_sse41;
}

template <int kBpp>
void UnfilterPaethFast(uint8_t* row, const uint8_t* raw, int32_t n, const uint8_t* upper_left) {
  if (HasSse41())
    UnfilterPaethPixelsSse41<kBpp>(row, raw, n, upper_left);
  else
    UnfilterPaethPixels<kBpp>(row, raw, n, upper_left);
}

#else

template <int kBpp>
void UnfilterPaethFast(uint8_t* row, const uint8_t* raw, int32_t n, const uint8_t* upper_left) {
  UnfilterPaethPixels<kBpp>(row, raw, n, upper_left);
}

#endif

// True when the row was handled as whole pixels.
bool UnfilterPixels(uint8_t filter_type, uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp,
                    const uint8_t* upper_left) {
  if (bpp < 3 || bpp == 5 || bpp == 7 || bpp > 8 || n % bpp != 0) return false;
  const bool continued = upper_left != nullptr;
  switch (filter_type * 16 + bpp) {
    case 1 * 16 + 3:
      UnfilterSubPixels<3>(row, raw, n, continued);
      return true;
    case 1 * 16 + 4:
      UnfilterSubPixels<4>(row, raw, n, continued);
      return true;
    case 1 * 16 + 6:
      UnfilterSubPixels<6>(row, raw, n, continued);
      return true;
    case 1 * 16 + 8:
      UnfilterSubPixels<8>(row, raw, n, continued);
      return true;
    case 3 * 16 + 3:
      UnfilterAveragePixels<3>(row, raw, n, continued);
      return true;
    case 3 * 16 + 4:
      UnfilterAveragePixels<4>(row, raw, n, continued);
      return true;
    case 3 * 16 + 6:
      UnfilterAveragePixels<6>(row, raw, n, continued);
      return true;
    case 3 * 16 + 8:
      UnfilterAveragePixels<8>(row, raw, n, continued);
      return true;
    case 4 * 16 + 3:
      UnfilterPaethFast<3>(row, raw, n, upper_left);
      return true;
    case 4 * 16 + 4:
      UnfilterPaethFast<4>(row, raw, n, upper_left);
      return true;
    case 4 * 16 + 6:
      UnfilterPaethFast<6>(row, raw, n, upper_left);
      return true;
    case 4 * 16 + 8:
      UnfilterPaethFast<8>(row, raw, n, upper_left);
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

void UseExtendedFilterInstructions(bool use) {
#if defined(VESTREL_PAETH_SSE41)
  g_use_sse41 = use && __builtin_cpu_supports("sse4.1");
#else
  (void)use;
#endif
}

void Unfilter(uint8_t filter_type, uint8_t* row, uint8_t* raw, int32_t n, int32_t bpp,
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
