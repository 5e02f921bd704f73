#include "app/window_placement.h"

#include <algorithm>

namespace vestrel {

TPoint GetAvailScreenSize(const TScreenMetrics& screen) {
  TPoint size{screen.GetSystemMetrics(SystemMetric::CxScreen),
              screen.GetSystemMetrics(SystemMetric::CyScreen)};
  TRect work_area;
  if (screen.GetWorkArea(work_area) && work_area.Left == 0 && work_area.Top == 0) {
    // Never more than the screen: Windows gives the work area's height less the caption as
    // the full-screen height, but Wine gives the maximised window's height less the minimum
    // window height, which with the caption added back passes the screen's height.
    size.X = std::min(size.X, screen.GetSystemMetrics(SystemMetric::CxFullScreen));
    size.Y = std::min(size.Y, screen.GetSystemMetrics(SystemMetric::CyFullScreen) +
                                  screen.GetSystemMetrics(SystemMetric::CyCaption));
  }
  return size;
}

TRect PlaceMainWindow(const TScreenMetrics& screen, int width, int height) {
  const TPoint available = GetAvailScreenSize(screen);
  width = std::min(width, available.X);
  height = std::min(height, available.Y);
  // C++ division truncates toward zero, as the centring rule asks.
  const int left = (screen.GetSystemMetrics(SystemMetric::CxScreen) - width) / 2;
  const int top = (screen.GetSystemMetrics(SystemMetric::CyScreen) - height) / 2;
  return TRect{left, top, left + width, top + height};
}

}  // namespace vestrel
