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

int32_t WindowDpiFrom(uint32_t window_dpi, uint32_t monitor_dpi, int32_t system_dpi) {
  // Densities the system might report beyond any screen are not taken.
  constexpr uint32_t kMaxDpi = 96 * 16;
  for (uint32_t dpi : {window_dpi, monitor_dpi}) {
    if (dpi > 0 && dpi <= kMaxDpi) return static_cast<int32_t>(dpi);
  }
  if (system_dpi > 0 && system_dpi <= static_cast<int32_t>(kMaxDpi)) return system_dpi;
  return kDesignDpi;
}

}  // namespace vestrel
