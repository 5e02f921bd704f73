// Row addressing of bitmaps that decoders write straight into.
#pragma once

#include <cstdint>

namespace vestrel {

class TBitmap;

// Signed byte distance from row 0 to row 1 (negative for bottom-up bitmaps); a one-row bitmap
// answers the same as a taller one of its width and format. A bitmap without rows answers its
// width.
int32_t ScanlineStride(TBitmap& bitmap);

}  // namespace vestrel
