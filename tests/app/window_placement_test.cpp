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

namespace vestrel {
namespace {

TEST(WindowPlacement, ARememberedWindowOffEveryMonitorIsMovedWholeOntoTheNearest) {
  // Work areas (task bars taken off) of the monitor layouts.
  const std::vector<TRect> one{{0, 0, 1024, 738}};
  const std::vector<TRect> small{{0, 0, 800, 570}};
  // A second monitor left of the primary, taller and higher up.
  const std::vector<TRect> two{{0, 0, 1920, 1040}, {-1280, -200, 0, 824}};
  const std::vector<TRect> side_by_side{{0, 0, 1024, 738}, {1024, 0, 2048, 768}};
  const struct {
    const char* name;
    std::vector<TRect> areas;
    TRect remembered;
    TRect expected;
  } cases[] = {
      {"inside the one monitor: stays", one, {232, 41, 792, 726}, {232, 41, 792, 726}},
      {"on the second monitor: stays", two, {-1000, -100, -440, 585}, {-1000, -100, -440, 585}},
      {"across two monitors side by side: stays",
       side_by_side,
       {800, 50, 1360, 735},
       {800, 50, 1360, 735}},
      {"partly off the right edge", one, {900, 30, 1460, 715}, {464, 30, 1024, 715}},
      {"second monitor removed: moved whole onto the nearest",
       one,
       {-1000, -100, -440, 585},
       {0, 0, 560, 685}},
      {"right monitor removed", one, {1300, 50, 1860, 735}, {464, 50, 1024, 735}},
      {"far below every monitor", side_by_side, {1500, 5000, 2060, 5685}, {1488, 83, 2048, 768}},
      {"caption above the top edge", one, {100, -300, 660, 385}, {100, 0, 660, 685}},
      {"caption a sliver on screen", one, {1000, 10, 1560, 695}, {464, 10, 1024, 695}},
      {"smaller screen: cut to it and moved on", small, {400, 300, 960, 985}, {240, 0, 800, 570}},
      {"larger than the screen", small, {-50, 0, 1200, 900}, {0, 0, 800, 570}},
      {"below the shorter of two monitors: onto the one it overlaps",
       two,
       {-300, 900, 260, 1585},
       {0, 355, 560, 1040}},
  };
  for (const auto& c : cases) {
    const std::optional<TRect> placed = PlaceRememberedWindow(c.remembered, c.areas);
    ASSERT_TRUE(placed) << c.name;
    EXPECT_EQ(placed->Left, c.expected.Left) << c.name;
    EXPECT_EQ(placed->Top, c.expected.Top) << c.name;
    EXPECT_EQ(placed->Right, c.expected.Right) << c.name;
    EXPECT_EQ(placed->Bottom, c.expected.Bottom) << c.name;
  }
  EXPECT_FALSE(PlaceRememberedWindow(TRect{0, 0, 560, 685}, {}));
}

}  // namespace
}  // namespace vestrel
