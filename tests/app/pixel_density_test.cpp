#include "app/pixel_density.h"

#include <gtest/gtest.h>

#include "app/picture_scaling.h"
#include "app/reference_scaling.h"

namespace vestrel {
namespace {

TEST(PixelDensity, ScalingRule) {
  const struct {
    int32_t value, dpi, expected;
  } cases[] = {
      {560, 96, 560},   {685, 96, 685}, {560, 120, 700},  {685, 120, 856},  // 856.25
      {685, 144, 1028},  // 1027.5: halves round away from zero
      {1, 144, 2},      {3, 144, 5},    {2, 144, 3},      {25, 120, 31},  // 31.25
      {13, 120, 16},                                                      // 16.25
      {11, 144, 17},    {13, 144, 20},  {685, 192, 1370}, {13, 168, 23},  // 22.75
      {0, 144, 0},      {-3, 144, -5},  {-1, 120, -1},    {32, 72, 24},    {100000, 480, 500000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScaleToDpi(c.value, c.dpi), c.expected) << c.value << " at " << c.dpi;
}

TEST(PixelDensity, RectanglesScaleTheirPlaceAndSizeApart) {
  // 15 x 1.5 = 22.5 and 1 x 1.5 = 1.5 both round up: equal widths stay equal wherever they lie.
  const TRect a = ScaleToDpi(TRect{15, 15, 16, 16}, 144);
  const TRect b = ScaleToDpi(TRect{16, 16, 17, 17}, 144);
  EXPECT_EQ(a.Left, 23);
  EXPECT_EQ(a.Width(), 2);
  EXPECT_EQ(b.Left, 24);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 2);
  const TRect same = ScaleToDpi(TRect{160, 275, 390, 299}, 96);
  EXPECT_EQ(same.Left, 160);
  EXPECT_EQ(same.Bottom, 299);
}

void Fill(TBitmap& bitmap, int32_t width, int32_t height, TColor (*color)(int32_t x, int32_t y),
          TPixelFormat format = TPixelFormat::pf24bit) {
  bitmap.SetPixelFormat(format);
  bitmap.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      bitmap.SetPixel(x, y, color(x, y));
}

TColor Pattern(int32_t x, int32_t y) {
  return RGB((x * 37 + y * 11) & 255, (x * 5 + y * 71) & 255, (x * y * 13) & 255);
}

// Windows 8.1 and 10 before 1607 cannot tell a window's density but can tell its monitor's:
// that one, not the system's of the sign-in, is the window's after a change of scale.
TEST(PixelDensity, AWindowTakesTheDensityOfWhatKnowsItBest) {
  struct Case {
    uint32_t window, monitor;
    int32_t system, expected;
  } cases[] = {
      {144, 120, 96, 144},  // Windows 10 1607 and later
      {0, 144, 96, 144},    // Windows 8.1: the monitor's, whatever the sign-in's was
      {0, 0, 120, 120},     // Windows 7
      {0, 0, 0, 96},        // nothing known
      {0, 100000, 120, 120},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowDpiFrom(c.window, c.monitor, c.system), c.expected)
        << c.window << " " << c.monitor << " " << c.system;
}

TEST(PictureScaling, AtItsOwnSizeEveryPixelIsCopied) {
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    TBitmap source;
    Fill(source, 13, 7, Pattern, format);
    TBitmap copy;
    ScalePicture(source, 13, 7, copy);
    ASSERT_EQ(const_cast<TBitmap&>(copy).GetWidth(), 13);
    ASSERT_EQ(const_cast<TBitmap&>(copy).GetHeight(), 7);
    EXPECT_EQ(copy.PixelFormat(), TPixelFormat::pf24bit);
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 13; ++x)
        EXPECT_EQ(copy.GetPixel(x, y), Pattern(x, y)) << x << ", " << y;
  }
}

TEST(PictureScaling, SizesAndPlainColours) {
  const struct {
    int32_t width, height, to_width, to_height;
  } cases[] = {{272, 25, 340, 31}, {272, 44, 408, 66}, {245, 125, 490, 250},
               {5, 5, 2, 3},       {1, 1, 9, 4},       {3, 1, 1, 1}};
  for (const auto& c : cases) {
    TBitmap source;
    Fill(source, c.width, c.height, [](int32_t, int32_t) { return RGB(12, 200, 99); });
    TBitmap scaled;
    ScalePicture(source, c.to_width, c.to_height, scaled);
    ASSERT_EQ(const_cast<TBitmap&>(scaled).GetWidth(), c.to_width);
    ASSERT_EQ(const_cast<TBitmap&>(scaled).GetHeight(), c.to_height);
    for (int32_t y = 0; y < c.to_height; ++y)
      for (int32_t x = 0; x < c.to_width; ++x)
        ASSERT_EQ(scaled.GetPixel(x, y), RGB(12, 200, 99)) << x << ", " << y;
  }
}

TEST(PictureScaling, EnlargingBlendsNeighboursAndReducingAverages) {
  // A black pixel beside a white one, doubled: the edge pixels keep their colours, the two in
  // the middle lie a quarter of the way across.
  TBitmap pair;
  Fill(pair, 2, 1, [](int32_t x, int32_t) { return x == 0 ? RGB(0, 0, 0) : RGB(255, 255, 255); });
  TBitmap doubled;
  ScalePicture(pair, 4, 1, doubled);
  const uint8_t expected[] = {0, 64, 191, 255};
  for (int32_t x = 0; x < 4; ++x)
    EXPECT_EQ(GetRValue(doubled.GetPixel(x, 0)), expected[x]) << x;

  // Black and white columns halved: every pixel away from the edges is the mean grey.
  TBitmap stripes;
  Fill(stripes, 8, 2, [](int32_t x, int32_t) { return x % 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
  TBitmap halved;
  ScalePicture(stripes, 4, 1, halved);
  for (int32_t x = 1; x < 3; ++x) {
    EXPECT_GE(GetGValue(halved.GetPixel(x, 0)), 120) << x;
    EXPECT_LE(GetGValue(halved.GetPixel(x, 0)), 135) << x;
  }
}

// Every pixel as the separately written reference resampler makes it, at the sizes the four
// densities give a picture.
TEST(PictureScaling, AgreesWithTheReferenceResamplerAtEveryDensitysSize) {
  TBitmap source;
  Fill(source, 29, 11, Pattern);
  for (int32_t dpi : {72, 120, 144, 192}) {
    const int32_t width = ScaleToDpi(29, dpi), height = ScaleToDpi(11, dpi);
    TBitmap scaled;
    ScalePicture(source, width, height, scaled);
    int differing = 0;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        differing +=
            !NearColor(scaled.GetPixel(x, y), ReferenceScaledPixel(source, width, height, x, y));
    EXPECT_EQ(differing, 0) << dpi;
  }
}

TEST(PictureScaling, EmptySourceOrSizeGivesAnEmptyBitmap) {
  const TBitmap empty;
  TBitmap one;
  Fill(one, 1, 1, Pattern);
  const struct {
    const TBitmap* source;
    int32_t width, height;
  } cases[] = {{&empty, 10, 10}, {&one, 0, 10}, {&one, 10, -1}};
  for (const auto& c : cases) {
    TBitmap target;
    Fill(target, 4, 4, Pattern);  // whatever it held goes
    ScalePicture(*c.source, c.width, c.height, target);
    EXPECT_TRUE(target.GetEmpty()) << c.width << " x " << c.height;
  }
}

}  // namespace
}  // namespace vestrel
