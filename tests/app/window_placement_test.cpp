#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

// A screen with a task bar of the given thickness along one edge.
class SimulatedScreen : public TScreenMetrics {
 public:
  enum class TaskBar { Bottom, Top, Left, None };

  SimulatedScreen(int width, int height, TaskBar bar, int thickness = 30)
      : width_(width), height_(height) {
    work_ = TRect{0, 0, width, height};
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

  static constexpr int kCaption = 19;

 private:
  int width_, height_;
  TRect work_;
  bool has_work_area_ = true;
};

using TaskBar = SimulatedScreen::TaskBar;

TEST(WindowPlacement, AvailableSize) {
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Bottom)).Y, 738);
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Bottom)).X, 1024);
  // A task bar at the top or left: only the whole screen counts.
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Top)).Y, 768);
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Left)).X, 1024);
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(800, 600, TaskBar::None)).Y, 600);
}

TEST(WindowPlacement, FitsAndCentresOnTheWholeScreen) {
  struct Case {
    const char* name;
    SimulatedScreen screen;
    TRect expected;
  };
  const Case cases[] = {
      {"1024 x 768, task bar at the bottom", SimulatedScreen(1024, 768, TaskBar::Bottom),
       TRect{232, 41, 792, 726}},
      {"800 x 600: height cut to the work area", SimulatedScreen(800, 600, TaskBar::Bottom),
       TRect{120, 15, 680, 585}},
      {"800 x 600, task bar at the top: cut to the screen", SimulatedScreen(800, 600, TaskBar::Top),
       TRect{120, 0, 680, 600}},
      {"640 x 480, task bar on the left", SimulatedScreen(640, 480, TaskBar::Left),
       TRect{40, 0, 600, 480}},
      {"odd sizes truncate toward zero", SimulatedScreen(561, 687, TaskBar::Top),
       TRect{0, 1, 560, 686}},
  };
  for (const Case& c : cases) {
    const TRect placed = PlaceMainWindow(c.screen, 560, 685);
    EXPECT_EQ(placed.Left, c.expected.Left) << c.name;
    EXPECT_EQ(placed.Top, c.expected.Top) << c.name;
    EXPECT_EQ(placed.Right, c.expected.Right) << c.name;
    EXPECT_EQ(placed.Bottom, c.expected.Bottom) << c.name;
  }
}

}  // namespace
}  // namespace vestrel
