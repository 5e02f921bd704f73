#include <gtest/gtest.h>

#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace vestrel {
namespace {

// A white 24-bit bitmap.
void Prepare(TBitmap& bitmap, int width, int height) {
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas().FillRect(Rect(0, 0, width, height));
}

int CountOf(TBitmap& bitmap, TColor color) {
  int count = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      count += bitmap.GetPixel(x, y) == color;
  return count;
}

TEST(TCanvas, TextRectDrawsInTheFontColourInsideTheClipOnly) {
  TBitmap bitmap;
  Prepare(bitmap, 40, 20);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font.Height = 10;
  canvas.Font.Color = clRed;
  canvas.TextRect(Rect(2, 2, 12, 8), 2, 2, "AB C");
  EXPECT_GT(CountOf(bitmap, clRed), 0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      if (x < 2 || x >= 12 || y < 2 || y >= 8) {
        ASSERT_EQ(bitmap.GetPixel(x, y), clWhite) << x << "," << y;
      }
}

TEST(TCanvas, TextRectFillsTheCellsWithAnOpaqueBackground) {
  TBitmap transparent, opaque;
  Prepare(transparent, 30, 12);
  Prepare(opaque, 30, 12);
  for (TBitmap* bitmap : {&transparent, &opaque}) {
    TCanvas& canvas = bitmap->Canvas();
    canvas.Font.Height = -10;
    canvas.Font.Color = clBlack;
    canvas.BackgroundColor = RGB(0, 0, 255);
    if (bitmap == &opaque) canvas.BackgroundMode = TBackgroundMode::bmOpaque;
    canvas.TextRect(Rect(0, 0, 30, 12), 1, 1, "a b");
  }
  EXPECT_EQ(CountOf(transparent, RGB(0, 0, 255)), 0);
  EXPECT_GT(CountOf(opaque, RGB(0, 0, 255)), 0);
  EXPECT_GT(CountOf(transparent, clBlack), 0);
}

}  // namespace
}  // namespace vestrel
