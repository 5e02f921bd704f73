#include "app/scroll_layout.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

constexpr TPoint kContent{545, 621};
constexpr TPoint kBars{16, 16};

TEST(ScrollLayout, BarsShowOnlyWhereTheContentDoesNotFit) {
  struct Case {
    const char* name;
    TPoint area;
    bool horizontal, vertical;
    TPoint view, max;
  } cases[] = {
      {"everything fits", {552, 626}, false, false, {552, 626}, {0, 0}},
      {"exactly fits", {545, 621}, false, false, {545, 621}, {0, 0}},
      {"too low: the vertical bar takes width, so the horizontal one follows",
       {552, 541},
       true,
       true,
       {536, 525},
       {9, 96}},
      {"too low, wide enough for both", {600, 541}, false, true, {584, 541}, {0, 80}},
      {"too narrow: the horizontal bar takes height, so the vertical one follows",
       {540, 630},
       true,
       true,
       {524, 614},
       {21, 7}},
      {"too narrow, high enough for both", {540, 700}, true, false, {540, 684}, {5, 0}},
      {"degenerate area", {0, 0}, true, true, {0, 0}, {545, 621}},
  };
  for (const Case& c : cases) {
    const TScrollLayout layout = LayOutScrollBars(c.area, kContent, kBars);
    EXPECT_EQ(layout.Horizontal, c.horizontal) << c.name;
    EXPECT_EQ(layout.Vertical, c.vertical) << c.name;
    EXPECT_EQ(layout.View.X, c.view.X) << c.name;
    EXPECT_EQ(layout.View.Y, c.view.Y) << c.name;
    EXPECT_EQ(layout.MaxPosition.X, c.max.X) << c.name;
    EXPECT_EQ(layout.MaxPosition.Y, c.max.Y) << c.name;
  }
}

TEST(ScrollLayout, PositionsAreClampedAndControlsScrolledIntoView) {
  EXPECT_EQ(ClampScrollPosition(-5, 96), 0);
  EXPECT_EQ(ClampScrollPosition(50, 96), 50);
  EXPECT_EQ(ClampScrollPosition(500, 96), 96);
  EXPECT_EQ(ClampScrollPosition(5, -3), 0);

  // A view of 500 pixels at position 0.
  EXPECT_EQ(ScrollIntoView(0, 500, 100, 150), 0) << "already visible";
  EXPECT_EQ(ScrollIntoView(0, 500, 588, 613), 113) << "below: its bottom comes to the edge";
  EXPECT_EQ(ScrollIntoView(113, 500, 8, 56), 8) << "above: its top comes to the edge";
  EXPECT_EQ(ScrollIntoView(0, 50, 100, 200), 100) << "larger than the view: its start";
}

}  // namespace
}  // namespace vestrel
