// Natively only: it counts the simulated display's palettes.
#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/palette.h"

namespace vestrel {
namespace {

TEST(TBitmap, OwnsThePaletteItIsGiven) {
  const int before = simulated_display::LivePaletteCount();
  {
    TBitmap bitmap;
    EXPECT_EQ(bitmap.GetPalette(), HPalette{0});
    const HPalette first = CreatePalette({{1, 2, 3, 0}});
    bitmap.SetPalette(first);
    EXPECT_EQ(bitmap.GetPalette(), first);
    EXPECT_TRUE(bitmap.PaletteModified());
    bitmap.SetPalette(CreatePalette({{4, 5, 6, 0}}));
    EXPECT_EQ(simulated_display::LivePaletteCount(), before + 1);
  }
  EXPECT_EQ(simulated_display::LivePaletteCount(), before);
}

TEST(TBitmap, ACopyHasItsOwnPaletteWithTheSameEntries) {
  const int before = simulated_display::LivePaletteCount();
  {
    TBitmap bitmap;
    const HPalette palette = CreatePalette({{10, 20, 30, 0}, {40, 50, 60, 0}});
    bitmap.SetPalette(palette);
    TBitmap copy;
    copy.Assign(bitmap);
    ASSERT_NE(copy.GetPalette(), HPalette{0});
    EXPECT_NE(copy.GetPalette(), palette);
    EXPECT_EQ(GetPaletteEntries(copy.GetPalette(), 0, 256).size(), 2u);
  }
  EXPECT_EQ(simulated_display::LivePaletteCount(), before);
}

}  // namespace
}  // namespace vestrel
