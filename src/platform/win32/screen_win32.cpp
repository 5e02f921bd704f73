#include <windows.h>

#include "platform/screen.h"

namespace vestrel {

namespace {

class Win32Screen : public TScreenMetrics {
 public:
  int GetSystemMetrics(SystemMetric metric) const override {
    return ::GetSystemMetrics(static_cast<int>(metric));
  }
  bool GetWorkArea(TRect& area) const override {
    RECT rect{};
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0)) return false;
    area = TRect{rect.left, rect.top, rect.right, rect.bottom};
    return true;
  }
};

}  // namespace

const TScreenMetrics& SystemScreen() {
  static const Win32Screen screen;
  return screen;
}

}  // namespace vestrel
