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
        return full_width_ >= 0 ? full_width_ : work_.Width();
      case SystemMetric::CyFullScreen:
        return full_height_ >= 0 ? full_height_ : work_.Height() - kCaption;
    }
    return 0;
  }

  // Reports other full-screen client sizes than the work area's, as Wine does (it gives the
  // maximised window's height less the minimum window height: 611 on a 600-pixel screen).
  void SetFullScreen(int width, int height) {
    full_width_ = width;
    full_height_ = height;
  }

  bool GetWorkArea(TRect& area) const override {
    area = work_;
    return has_work_area_;
  }

 private:
  int width_, height_;
  TRect work_;
  bool has_work_area_ = true;
  int full_width_ = -1;
  int full_height_ = -1;
};

}  // namespace vestrel
