// A screen of a given size with a task bar of a given thickness along one edge (or no work
// area at all), for the main window's sizing rule.
#pragma once

#include "platform/screen.h"

namespace vestrel {

class TSimulatedScreen final : public TScreenMetrics {
 public:
  enum class TaskBar { Bottom, Top, Left, None };

  static constexpr int kCaption = 19;

  TSimulatedScreen(int width, int height, TaskBar bar, int thickness = 30)
      : width_(width), height_(height), work_{0, 0, width, height} {
    switch (bar) {
      case TaskBar::Bottom:
        work_.Bottom -= thickness;
        break;
      case TaskBar::Top:
        work_.Top += thickness;
        break;
      case TaskBar::Left:
        work_.Left += thickness;
        break;
      case TaskBar::None:
        has_work_area_ = false;
        break;
    }
  }

  int GetSystemMetrics(SystemMetric metric) const override {
    switch (metric) {
      case SystemMetric::CxScreen:
        return width_;
      case SystemMetric::CyScreen:
        return height_;
      case SystemMetric::CyCaption:
        return kCaption;
      case SystemMetric::CxFullScreen:
        return work_.Width();
      case SystemMetric::CyFullScreen:
        return work_.Height() - kCaption;
    }
    return 0;
  }

  bool GetWorkArea(TRect& area) const override {
    area = work_;
    return has_work_area_;
  }

 private:
  int width_, height_;
  TRect work_;
  bool has_work_area_ = true;
};

}  // namespace vestrel
