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
  std::vector<TRect> MonitorWorkAreas() const override {
    std::vector<TRect> areas;
    EnumDisplayMonitors(nullptr, nullptr, AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    if (areas.empty()) return TScreenMetrics::MonitorWorkAreas();
    return areas;
  }

 private:
  static BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM param) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& areas = *reinterpret_cast<std::vector<TRect>*>(param);
    const RECT& work = info.rcWork;
    const TRect area{work.left, work.top, work.right, work.bottom};
    // The primary monitor first.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
      areas.insert(areas.begin(), area);
    else
      areas.push_back(area);
    return TRUE;
  }
};

}  // namespace

const TScreenMetrics& SystemScreen() {
  static const Win32Screen screen;
  return screen;
}

}  // namespace vestrel
