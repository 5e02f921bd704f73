// CMYK conversion: the two formulas, the two table methods on a table built in the test, and
// the stored table resource.
#include "jpeg/uCmyk.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace vestrel {
namespace {

using Bgr = std::array<uint8_t, 3>;

Bgr Convert(std::array<uint8_t, 4> cmyk, bool inverted, TCmykMethod method) {
  Bgr out = {1, 2, 3};
  const uint32_t pixel = uint32_t{cmyk[0]} | uint32_t{cmyk[1]} << 8 | uint32_t{cmyk[2]} << 16 |
                         uint32_t{cmyk[3]} << 24;
  ConvertCmykPixel(pixel, inverted, out.data(), method);
  return out;
}

// Blue, green, red from red, green, blue as the tables below give them.
Bgr FromRgb(uint8_t r, uint8_t g, uint8_t b) {
  return {b, g, r};
}

TEST(CmykFormulas, Weighted) {
  struct Case {
    std::array<uint8_t, 4> cmyk;
    bool inverted;
    Bgr expected;
  } cases[] = {
      {{0, 0, 0, 0}, false, FromRgb(254, 254, 254)},  // no ink: never 255
      {{255, 255, 255, 255}, true, FromRgb(254, 254, 254)},
      {{0, 0, 0, 255}, false, FromRgb(183, 195, 207)},  // black ink alone: light gray
      {{255, 0, 0, 0}, false, FromRgb(33, 195, 225)},
      {{255, 255, 255, 255}, false, FromRgb(0, 0, 0)},
      {{0, 0, 0, 0}, true, FromRgb(0, 0, 0)},
      {{0, 255, 0, 0},
       false,
       FromRgb(254 - (2 * 255 >> 7), 254 - (87 * 255 >> 7), 254 - (44 * 255 >> 7))},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Convert(c.cmyk, c.inverted, TCmykMethod::cmWeighted), c.expected)
        << int(c.cmyk[0]) << "," << int(c.cmyk[1]) << "," << int(c.cmyk[2]) << "," << int(c.cmyk[3])
        << (c.inverted ? " inverted" : "");
}

TEST(CmykFormulas, Simple) {
  EXPECT_EQ(Convert({0, 0, 0, 0}, false, TCmykMethod::cmSimple), FromRgb(255, 255, 255));
  EXPECT_EQ(Convert({255, 0, 0, 0}, false, TCmykMethod::cmSimple), FromRgb(1, 255, 255));
  for (uint8_t other : {0, 77, 255})
    EXPECT_EQ(Convert({other, static_cast<uint8_t>(255 - other), other, 255}, false,
                      TCmykMethod::cmSimple),
              FromRgb(0, 0, 0));
  // k + ((255 - k) * ink >> 8): 100 + (155 * 200 >> 8) = 221 for red.
  EXPECT_EQ(Convert({200, 0, 0, 100}, false, TCmykMethod::cmSimple), FromRgb(34, 155, 155));
  EXPECT_EQ(Convert({55, 255, 255, 155}, true, TCmykMethod::cmSimple), FromRgb(34, 155, 155));
}

TEST(CmykFormulas, UnknownMethodsWriteNothing) {
  for (int method : {4, 5, 255})
    EXPECT_EQ(Convert({10, 20, 30, 40}, false, static_cast<TCmykMethod>(method)), (Bgr{1, 2, 3}));
}

// A table whose cell for levels C, M, Y, K is blue 10 C + K, green 10 M + K, red 10 Y + K.
std::unique_ptr<TBitmap> LinearTable() {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(TPixelFormat::pf24bit);
  bitmap->SetSize(441, 441);
  for (int k = 0; k < 21; ++k)
    for (int m = 0; m < 21; ++m)
      for (int y = 0; y < 21; ++y)
        for (int c = 0; c < 21; ++c) {
          uint8_t* cell = bitmap->ScanLine(21 * k + m) + 3 * (21 * y + c);
          cell[0] = static_cast<uint8_t>(10 * c + k);
          cell[1] = static_cast<uint8_t>(10 * m + k);
          cell[2] = static_cast<uint8_t>(10 * y + k);
        }
  return bitmap;
}

class CmykTableMethods : public ::testing::Test {
 protected:
  void SetUp() override { InstallCmykTable(LinearTable()); }
  void TearDown() override { FreeCmykTable(); }
};

TEST_F(CmykTableMethods, NearestTakesTheLevelAtOrBelow) {
  EXPECT_EQ(Convert({0, 0, 0, 12}, false, TCmykMethod::cmNearest), (Bgr{0, 0, 0}));
  EXPECT_EQ(Convert({0, 0, 0, 13}, false, TCmykMethod::cmNearest), (Bgr{1, 1, 1}));
  EXPECT_EQ(Convert({255, 0, 0, 0}, false, TCmykMethod::cmNearest), (Bgr{200, 0, 0}));
  EXPECT_EQ(Convert({244, 243, 128, 255}, false, TCmykMethod::cmNearest),
            (Bgr{220, 19 * 10 + 20, 10 * 10 + 20}));
  EXPECT_EQ(Convert({255, 0, 255, 0}, true, TCmykMethod::cmNearest), (Bgr{20, 220, 20}));
}

TEST_F(CmykTableMethods, InterpolatedMatchesNearestOnTheGrid) {
  for (uint8_t a : {0, 244, 250, 255})
    for (uint8_t b : {0, 247, 255}) {
      const std::array<uint8_t, 4> cmyk = {a, b, 0, a};
      EXPECT_EQ(Convert(cmyk, false, TCmykMethod::cmInterpolated),
                Convert(cmyk, false, TCmykMethod::cmNearest));
    }
}

TEST_F(CmykTableMethods, InterpolatedLiesBetweenLevels) {
  // 128 cyan: 10 + 128/256 levels; blue 100 + (10 * 128 / 256) = 105.
  EXPECT_EQ(Convert({128, 0, 0, 0}, false, TCmykMethod::cmInterpolated)[0], 105);
  // 6 black: half way from level 0 to level 1 (6 * 21 = 126, weight 126/256): 0.49 -> 0.
  const Bgr low = Convert({0, 0, 0, 6}, false, TCmykMethod::cmInterpolated);
  EXPECT_EQ(low, (Bgr{0, 0, 0}));
  const Bgr half = Convert({0, 0, 0, 6 + 12 * 10}, false, TCmykMethod::cmInterpolated);
  EXPECT_EQ(half[0], 10);  // 126 * 21 = 2646: level 10, weight 86 -> 10 + 86/256 -> 10
}

TEST(CmykTable, RefusesBitmapsOfTheWrongShape) {
  TBitmap small;
  small.SetPixelFormat(TPixelFormat::pf24bit);
  small.SetSize(440, 441);
  TBitmap wrong_format;
  wrong_format.SetPixelFormat(TPixelFormat::pf32bit);
  wrong_format.SetSize(441, 441);
  for (TBitmap* bitmap : {&small, &wrong_format}) {
    try {
      TStep5CMYKConversion conversion(*bitmap);
      FAIL();
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Invalid conversion bitmap");
    }
  }
  EXPECT_THROW(TStep5CMYKConversion(std::unique_ptr<TBitmap>()), Exception);
}

TEST(CmykTable, CellAtChecksItsIndexes) {
  TStep5CMYKConversion conversion(LinearTable());
  EXPECT_EQ(conversion.CellAt(3, 4, 5, 6)[0], 36);
  EXPECT_EQ(conversion.CellAt(20, 20, 20, 20)[1], 220);
  try {
    conversion.CellAt(0, 21, 0, 20);  // row 441
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid index");
  }
  EXPECT_THROW(conversion.CellAt(-1, 0, 0, 0), Exception);
  EXPECT_THROW(conversion.CellAt(21, 0, 20, 0), Exception);
  // The converter keeps a copy of a bitmap it does not own.
  TBitmap bitmap;
  bitmap.Assign(*LinearTable());
  TStep5CMYKConversion copy(bitmap);
  EXPECT_NE(&copy.TableBitmap(), &bitmap);
}

// ---- The stored table ----

struct TellingCell {
  int c, m, y, k;
  uint8_t r, g, b;
};
constexpr TellingCell kTellingCells[] = {
    {0, 0, 0, 0, 255, 255, 255}, {1, 0, 0, 0, 245, 250, 254},  {10, 0, 0, 0, 141, 207, 244},
    {20, 0, 0, 0, 0, 168, 236},  {0, 20, 0, 0, 227, 0, 123},   {0, 0, 20, 0, 248, 244, 0},
    {0, 0, 0, 1, 245, 245, 245}, {0, 0, 0, 10, 149, 149, 149}, {0, 0, 0, 20, 0, 0, 0},
    {20, 20, 0, 0, 61, 16, 123}, {0, 20, 20, 0, 223, 0, 36},   {20, 0, 20, 0, 0, 159, 60},
    {20, 20, 20, 0, 53, 39, 51}, {20, 20, 20, 20, 0, 0, 0},
};

TEST(CmykStoredTable, HoldsTheTellingCells) {
  FreeCmykTable();
  EnsureCmykTable();
  const TStep5CMYKConversion* table = CmykTable();
  ASSERT_NE(table, nullptr) << "the resource CLCNVC did not load";
  for (const TellingCell& t : kTellingCells) {
    const uint8_t* cell = table->CellAt(t.c, t.m, t.y, t.k);
    EXPECT_EQ((Bgr{cell[0], cell[1], cell[2]}), FromRgb(t.r, t.g, t.b))
        << t.c << "," << t.m << "," << t.y << "," << t.k;
  }
}

TEST(CmykStoredTable, AMissingResourceFailsTheTableMethodsAndIsAskedForAgainNextTime) {
  FreeCmykTable();
  std::vector<std::string> asked;
  SetCmykTableResources([&](const std::string& name) -> std::unique_ptr<TStream> {
    asked.push_back(name);
    throw EResNotFound(Format("Resource %s not found", name.c_str()));
  });
  for (TCmykMethod method : {TCmykMethod::cmNearest, TCmykMethod::cmInterpolated}) {
    Bgr untouched{1, 2, 3};
    try {
      ConvertCmykPixel(0x0D000000, false, untouched.data(), method);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), "impossible to load CMYK conv table");
    }
    EXPECT_EQ(untouched, (Bgr{1, 2, 3}));
    EXPECT_EQ(CmykTable(), nullptr);
  }
  // Every request asked for the resource again; the formula methods need none.
  EXPECT_EQ(asked, (std::vector<std::string>{"CLCNVC", "CLCNVC"}));
  EXPECT_EQ(Convert({0, 0, 0, 255}, false, TCmykMethod::cmSimple), FromRgb(0, 0, 0));
  EXPECT_EQ(asked.size(), 2u);

  // Once the resource is there, the next request loads it.
  SetCmykTableResources(nullptr);
  EXPECT_EQ(Convert({0, 0, 0, 13}, false, TCmykMethod::cmNearest), FromRgb(245, 245, 245));
  EXPECT_NE(CmykTable(), nullptr);
}

TEST(CmykStoredTable, TableMethodsLoadItOnFirstUse) {
  FreeCmykTable();
  // Ink 13 of black is level 1: the stored 245, 245, 245; 12 is still white.
  EXPECT_EQ(Convert({0, 0, 0, 13}, false, TCmykMethod::cmNearest), FromRgb(245, 245, 245));
  EXPECT_NE(CmykTable(), nullptr);
  EXPECT_EQ(Convert({0, 0, 0, 12}, false, TCmykMethod::cmNearest), FromRgb(255, 255, 255));
  // Ink 6 is 126/256 of the way from white to level 1: 255 - 10 x 126 / 256, cut in 16-bit
  // fixed point, is 250, strictly between the two cells.
  EXPECT_EQ(Convert({0, 0, 0, 6}, false, TCmykMethod::cmInterpolated), FromRgb(250, 250, 250));
  EXPECT_EQ(Convert({255, 0, 0, 0}, false, TCmykMethod::cmInterpolated), FromRgb(0, 168, 236));
}

}  // namespace
}  // namespace vestrel
