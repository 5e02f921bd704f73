// Reconstruction of filtered PNG rows (filter method 0: None, Sub, Up, Average, Paeth).
#pragma once

#include <cstdint>

namespace vestrel {

// Reconstructs n bytes of a row in place. On entry row holds the previous row's reconstructed
// bytes (zeros for the first row of an image or pass), on return this row's. raw holds the n
// filtered bytes. bpp is the byte distance to the corresponding byte of the pixel on the left.
// A filter type above 4 raises "Unknown filter type".
//
// A row may be reconstructed in portions of whole pixels. A portion that starts a row passes
// no upper_left: left of it everything reads as zero. A portion that continues one passes the
// previous row's bpp bytes just left of it in upper_left, and row[-bpp .. -1] must hold this
// row's reconstructed bytes there.
void Unfilter(uint8_t filter_type, uint8_t* row, const uint8_t* raw, int32_t n, int32_t bpp,
              const uint8_t* upper_left = nullptr);

// The Paeth predictor of left a, above b and upper left c: whichever is nearest to
// a + b - c, ties going to a, then b.
inline uint8_t PaethPredictor(uint8_t a, uint8_t b, uint8_t c) {
  const int pa = b > c ? b - c : c - b;
  const int pb = a > c ? a - c : c - a;
  const int pc_signed = a + b - 2 * c;
  const int pc = pc_signed < 0 ? -pc_signed : pc_signed;
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace vestrel
