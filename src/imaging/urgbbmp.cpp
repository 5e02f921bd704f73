#include "imaging/urgbbmp.h"

#include "platform/bitmap.h"

namespace vestrel {

int32_t ScanlineStride(TBitmap& bitmap) {
  const int32_t height = bitmap.GetHeight();
  if (height <= 0) return bitmap.GetWidth();
  if (height >= 2) return static_cast<int32_t>(bitmap.ScanLine(1) - bitmap.ScanLine(0));
  // Row 1 would lie one row beyond the only row in row order; the platform keeps rows
  // bottom-up, so that is one stored row lower in memory.
  return -bitmap.RowBytes();
}

}  // namespace vestrel
