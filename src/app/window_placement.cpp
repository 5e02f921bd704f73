#include "app/window_placement.h"

#include <algorithm>
#include <cstdint>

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

namespace {

int64_t Overlap(int32_t low1, int32_t high1, int32_t low2, int32_t high2) {
  return std::max<int64_t>(0, int64_t{std::min(high1, high2)} - std::max(low1, low2));
}

// The gap between two ranges along one axis; 0 when they overlap.
int64_t Gap(int32_t low1, int32_t high1, int32_t low2, int32_t high2) {
  if (high1 < low2) return int64_t{low2} - high1;
  if (high2 < low1) return int64_t{low1} - high2;
  return 0;
}

int64_t OverlapArea(const TRect& a, const TRect& b) {
  return Overlap(a.Left, a.Right, b.Left, b.Right) * Overlap(a.Top, a.Bottom, b.Top, b.Bottom);
}

// Every pixel of bounds on some work area (monitors do not overlap each other).
bool OnWorkAreas(const TRect& bounds, const std::vector<TRect>& areas) {
  int64_t covered = 0;
  for (const TRect& area : areas)
    covered += OverlapArea(bounds, area);
  return bounds.Width() > 0 && bounds.Height() > 0 &&
         covered >= int64_t{bounds.Width()} * bounds.Height();
}

// The work area bounds overlaps most, or else the closest (squared distance between edges).
const TRect& NearestArea(const TRect& bounds, const std::vector<TRect>& areas) {
  const TRect* nearest = &areas.front();
  int64_t best_overlap = -1;
  int64_t best_distance = 0;
  for (const TRect& area : areas) {
    const int64_t overlap = OverlapArea(bounds, area);
    const int64_t dx = Gap(bounds.Left, bounds.Right, area.Left, area.Right);
    const int64_t dy = Gap(bounds.Top, bounds.Bottom, area.Top, area.Bottom);
    const int64_t distance = dx * dx + dy * dy;
    if (overlap > best_overlap || (overlap == 0 && best_overlap == 0 && distance < best_distance)) {
      nearest = &area;
      best_overlap = overlap;
      best_distance = distance;
    }
  }
  return *nearest;
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
  return std::max(low, std::min(value, high));
}

}  // namespace

std::optional<TRect> PlaceRememberedWindow(const TRect& bounds,
                                           const std::vector<TRect>& work_areas) {
  if (work_areas.empty()) return std::nullopt;
  if (OnWorkAreas(bounds, work_areas)) return bounds;
  const TRect& area = NearestArea(bounds, work_areas);
  const int32_t width = std::min(bounds.Width(), area.Width());
  const int32_t height = std::min(bounds.Height(), area.Height());
  const int32_t left = Clamp(bounds.Left, area.Left, area.Right - width);
  const int32_t top = Clamp(bounds.Top, area.Top, area.Bottom - height);
  return TRect{left, top, left + width, top + height};
}

}  // namespace vestrel
