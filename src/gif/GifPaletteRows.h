// Rows of colour indices into blue-green-red pixels, sixteen pixels per step, for frames of at
// most 16 colours (minimum code sizes up to 4), on processors that can look up 16-byte tables.
#pragma once

#include <cstdint>

namespace vestrel {

// A 16-colour table split into its blue, green and red bytes.
struct TSmallPalette {
  alignas(16) uint8_t Blue[16];
  alignas(16) uint8_t Green[16];
  alignas(16) uint8_t Red[16];
};

// Whether the processor has what PutSmallPaletteRow needs.
bool CanPutSmallPaletteRows();

// Writes the pixels of the first indices (each below 16) to out, three bytes each: all but
// fewer than 16 of count, and nothing beyond them; answers how many pixels it wrote. Streamed,
// the stores bypass the caches: for pictures far larger than they are, where stores that
// first read each line back would cost twice the memory traffic.
int32_t PutSmallPaletteRow(const uint8_t* indices, int32_t count, const TSmallPalette& palette,
                           uint8_t* out, bool stream);

}  // namespace vestrel
