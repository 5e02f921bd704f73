#include "gif/GifPaletteRows.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define VESTREL_PALETTE_ROWS_SSSE3 1
#endif

namespace vestrel {

#if defined(VESTREL_PALETTE_ROWS_SSSE3)

namespace {

// Output byte k of sixteen pixels (0 to 47) is channel k % 3 of pixel k / 3. For each of the
// three output vectors and each channel: where that channel's bytes go (-1: elsewhere).
struct TInterleave {
  alignas(16) int8_t Masks[3][3][16];
  constexpr TInterleave() : Masks() {
    for (int v = 0; v < 3; ++v)
      for (int c = 0; c < 3; ++c)
        for (int j = 0; j < 16; ++j) {
          const int k = 16 * v + j;
          Masks[v][c][j] = static_cast<int8_t>(k % 3 == c ? k / 3 : -1);
        }
  }
};
constexpr TInterleave kInterleave;

__m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

}  // namespace

bool CanPutSmallPaletteRows() {
  static const bool ssse3 = __builtin_cpu_supports("ssse3");
  return ssse3;
}

__attribute__((target("ssse3"))) int32_t PutSmallPaletteRow(const uint8_t* indices, int32_t count,
                                                            const TSmallPalette& palette,
                                                            uint8_t* out, bool stream) {
  // Streamed stores go to whole aligned vectors: the pixels before the first one that starts
  // on a 16-byte boundary are written byte by byte (3 * 11 = 1 modulo 16).
  int32_t i = 0;
  if (stream) {
    const int32_t lead =
        static_cast<int32_t>((16 - reinterpret_cast<uintptr_t>(out) % 16) * 11 % 16);
    if (lead + 16 > count) stream = false;
    for (; stream && i < lead; ++i, out += 3) {
      out[0] = palette.Blue[indices[i]];
      out[1] = palette.Green[indices[i]];
      out[2] = palette.Red[indices[i]];
    }
  }
  const __m128i blue = Load(palette.Blue), green = Load(palette.Green), red = Load(palette.Red);
  __m128i masks[3][3];
  for (int v = 0; v < 3; ++v)
    for (int c = 0; c < 3; ++c)
      masks[v][c] = Load(kInterleave.Masks[v][c]);
  for (; i + 16 <= count; i += 16, out += 48) {
    const __m128i index = Load(indices + i);
    // Each channel of the sixteen pixels, then interleaved into three vectors of 5 1/3 pixels.
    const __m128i b = _mm_shuffle_epi8(blue, index);
    const __m128i g = _mm_shuffle_epi8(green, index);
    const __m128i r = _mm_shuffle_epi8(red, index);
    for (int v = 0; v < 3; ++v) {
      const __m128i bgr = _mm_or_si128(
          _mm_or_si128(_mm_shuffle_epi8(b, masks[v][0]), _mm_shuffle_epi8(g, masks[v][1])),
          _mm_shuffle_epi8(r, masks[v][2]));
      auto* to = reinterpret_cast<__m128i*>(out + 16 * v);
      if (stream)
        _mm_stream_si128(to, bgr);
      else
        _mm_storeu_si128(to, bgr);
    }
  }
  if (stream) _mm_sfence();
  return i;
}

#else

bool CanPutSmallPaletteRows() {
  return false;
}

int32_t PutSmallPaletteRow(const uint8_t*, int32_t, const TSmallPalette&, uint8_t*, bool) {
  return 0;
}

#endif

}  // namespace vestrel
