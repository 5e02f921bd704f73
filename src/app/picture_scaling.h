// Pictures drawn at another pixel density: a bitmap resampled to a new size with a smooth
// (triangle) filter, the same on every platform.
#pragma once

#include <cstdint>

#include "platform/bitmap.h"

namespace vestrel {

// Makes target source resampled to width x height, as a 24-bit bitmap. Each target pixel is a
// weighted mean of the source pixels around its centre: linear interpolation when enlarging, the
// mean over the pixels it covers when reducing. At the source's own size every pixel is copied
// unchanged. An empty source or target size gives an empty bitmap.
void ScalePicture(const TBitmap& source, int32_t width, int32_t height, TBitmap& target);

}  // namespace vestrel
