#include "app/pixel_density.h"

namespace vestrel {

int32_t ScaleToDpi(int32_t value, int32_t dpi) {
  if (dpi == kDesignDpi) return value;
  const int64_t product = static_cast<int64_t>(value) * dpi;
  const int64_t half = kDesignDpi / 2;
  return static_cast<int32_t>(product >= 0 ? (product + half) / kDesignDpi
                                           : (product - half) / kDesignDpi);
}

TRect ScaleToDpi(const TRect& design, int32_t dpi) {
  const int32_t left = ScaleToDpi(design.Left, dpi);
  const int32_t top = ScaleToDpi(design.Top, dpi);
  return TRect{left, top, left + ScaleToDpi(design.Width(), dpi),
               top + ScaleToDpi(design.Height(), dpi)};
}

}  // namespace vestrel
