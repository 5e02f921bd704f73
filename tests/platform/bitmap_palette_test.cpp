#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/palette.h"

namespace vestrel {
namespace {

TEST(TBitmapPalette, APaletteFillsTheColourTableAndTravelsWithCopies) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetSize(2, 1);
  const HPalette palette = CreatePalette({{10, 20, 30, 0}, {40, 50, 60, 0}});
  bitmap.SetPalette(palette);
  EXPECT_EQ(bitmap.GetPalette(), palette);
  bitmap.ScanLine(0)[1] = 1;
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(40, 50, 60));
  EXPECT_EQ(bitmap.ColorTable()[0].Blue, 30);

  TBitmap copy;
  copy.Assign(bitmap);
  ASSERT_NE(copy.GetPalette(), 0u);
  EXPECT_NE(copy.GetPalette(), palette);  // its own palette, with the same entries
  EXPECT_EQ(GetPaletteEntries(copy.GetPalette(), 0, 256).size(), 2u);
  EXPECT_EQ(copy.GetPixel(1, 0), RGB(40, 50, 60));

  // The palette survives resizing; replacing it deletes the old one.
  bitmap.SetSize(4, 4);
  EXPECT_EQ(bitmap.GetPalette(), palette);
  bitmap.SetPalette(0);
  EXPECT_TRUE(GetPaletteEntries(palette, 0, 256).empty());
}

}  // namespace
}  // namespace vestrel
