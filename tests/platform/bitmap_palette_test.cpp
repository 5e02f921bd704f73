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

}  // namespace
}  // namespace vestrel
