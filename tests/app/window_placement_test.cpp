#include "app/window_placement.h"

#include <gtest/gtest.h>

#include "app/simulated_screen.h"

namespace vestrel {
namespace {

using TaskBar = TSimulatedScreen::TaskBar;
using SimulatedScreen = TSimulatedScreen;

TEST(WindowPlacement, AvailableSize) {
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Bottom)).Y, 738);
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Bottom)).X, 1024);
  // A task bar at the top or left: only the whole screen counts.
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Top)).Y, 768);
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(1024, 768, TaskBar::Left)).X, 1024);
  EXPECT_EQ(GetAvailScreenSize(SimulatedScreen(800, 600, TaskBar::None)).Y, 600);
}

TEST(WindowPlacement, AvailableSizeNeverPassesTheScreen) {
  // Wine's full-screen metrics on an 800 x 600 screen without a task bar.
  SimulatedScreen wine(800, 600, TaskBar::Bottom, 0);
  wine.SetFullScreen(800, 611);
  EXPECT_EQ(GetAvailScreenSize(wine).X, 800);
  EXPECT_EQ(GetAvailScreenSize(wine).Y, 600);
  const TRect placed = PlaceMainWindow(wine, 560, 612);
  EXPECT_EQ(placed.Top, 0);
  EXPECT_EQ(placed.Bottom, 600);
  // Smaller full-screen sizes are taken as they come.
  SimulatedScreen small(800, 600, TaskBar::Bottom, 0);
  small.SetFullScreen(700, 500);
  EXPECT_EQ(GetAvailScreenSize(small).X, 700);
  EXPECT_EQ(GetAvailScreenSize(small).Y, 500 + TSimulatedScreen::kCaption);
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
