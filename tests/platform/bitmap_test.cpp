#include "platform/bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

TEST(TBitmap, RowsAreBottomUpWithANegativeStride) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(5, 3);
  EXPECT_EQ(bitmap.RowBytes(), 16);  // 15 bytes padded to 4
  EXPECT_EQ(bitmap.ScanLine(1) - bitmap.ScanLine(0), -16);
  EXPECT_EQ(bitmap.ScanLine(2), bitmap.Bits());
  EXPECT_THROW(bitmap.ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);
}

TEST(TBitmap, ResizingKeepsTheFormatAndTheSharedPixels) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(2, 2);
  bitmap.SetPixel(1, 1, RGB(1, 2, 3));
  bitmap.SetWidth(4);
  bitmap.SetHeight(3);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.GetPixel(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(bitmap.GetPixel(3, 2), clBlack);
  const uint8_t* row = bitmap.ScanLine(1);
  EXPECT_EQ(row[3], 3);  // blue first
  EXPECT_EQ(row[5], 1);
}

TEST(TBitmap, ConvertsPalettePixelsToTrueColour) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetSize(2, 1);
  bitmap.ColorTable()[7] = TPaletteEntry{10, 20, 30, 0};
  bitmap.ScanLine(0)[1] = 7;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(10, 20, 30));
}

TEST(TBitmap, ExpandsFifteenBitChannelsAsTheSystemDoes) {
  // Five bits v become (v << 3) | (v >> 2), the top bits repeated below: 12 is 99. The pixel
  // is 0RRRRRGGGGGBBBBB.
  struct Case {
    unsigned red, green, blue;
    TColor color;
  } cases[] = {
      {0, 0, 0, RGB(0, 0, 0)},          {1, 1, 1, RGB(8, 8, 8)},
      {12, 12, 12, RGB(99, 99, 99)},    {16, 16, 16, RGB(132, 132, 132)},
      {30, 30, 30, RGB(247, 247, 247)}, {31, 31, 31, RGB(255, 255, 255)},
      {12, 1, 30, RGB(99, 8, 247)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.red << " " << c.green << " " << c.blue);
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf15bit);
    bitmap.SetSize(1, 1);
    const unsigned v = c.red << 10 | c.green << 5 | c.blue;
    bitmap.ScanLine(0)[0] = static_cast<uint8_t>(v);
    bitmap.ScanLine(0)[1] = static_cast<uint8_t>(v >> 8);
    EXPECT_EQ(bitmap.GetPixel(0, 0), c.color);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(bitmap.GetPixel(0, 0), c.color);
  }
}

TEST(TBitmap, SizingForOverwriteKeepsNoPixelsButZeroesThePadding) {
  // 3 x 2 at 24 bits: rows of 9 pixel bytes and 3 bytes of padding.
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetSize(12, 2);
  std::memset(bitmap.Bits(), 0x77, 24);
  TBitmap sharer;
  sharer.Assign(bitmap);
  bitmap.SetSizeForOverwrite(TPixelFormat::pf24bit, 3, 2);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  ASSERT_EQ(bitmap.RowBytes(), 12);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t i = 9; i < 12; ++i)
      EXPECT_EQ(bitmap.ScanLine(y)[i], 0) << y << "," << i;
  // The bitmap sharing the old pixels keeps them.
  EXPECT_EQ(sharer.ScanLine(1)[11], 0x77);
  // A bitmap of that shape already, its pixels its own, keeps its memory as it is.
  std::memset(bitmap.Bits(), 0x66, 24);
  const uint8_t* before = bitmap.ScanLine(0);
  bitmap.SetSizeForOverwrite(TPixelFormat::pf24bit, 3, 2);
  EXPECT_EQ(bitmap.ScanLine(0), before);
  EXPECT_EQ(bitmap.ScanLine(0)[8], 0x66);
  EXPECT_EQ(bitmap.ScanLine(0)[9], 0);
  EXPECT_THROW(bitmap.SetSizeForOverwrite(TPixelFormat::pf24bit, 1 << 16, 1 << 16),
               EInvalidGraphic);
}

TEST(TBitmap, RefusesSizesPastTheLimitBeforeAllocating) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_THROW(bitmap.SetSize(0x7FFFFFFF, 0x7FFFFFFF), EInvalidGraphic);
  EXPECT_THROW(bitmap.SetSize(-1, 5), EInvalidGraphic);
  EXPECT_EQ(bitmap.Width(), 0);
}

TEST(TCanvas, FillRectIsClippedToTheBitmap) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(3, 3);
  bitmap.Canvas().Brush.Color = clWhite;
  bitmap.Canvas().FillRect(Rect(-5, 1, 2, 10));
  EXPECT_EQ(bitmap.GetPixel(0, 0), clBlack);
  EXPECT_EQ(bitmap.GetPixel(1, 2), clWhite);
  EXPECT_EQ(bitmap.GetPixel(2, 2), clBlack);
}

TEST(TCanvas, FillRectOfAPaletteBitmapTakesTheNearestEntry) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetSize(4, 3);
  bitmap.ColorTable()[9] = TPaletteEntry{250, 250, 250, 0};
  bitmap.Canvas().FillRect(Rect(1, 1, 3, 3));  // the default brush: solid white
  EXPECT_EQ(bitmap.ScanLine(0)[1], 0);
  EXPECT_EQ(bitmap.ScanLine(1)[0], 0);
  EXPECT_EQ(bitmap.ScanLine(1)[1], 9);
  EXPECT_EQ(bitmap.ScanLine(2)[2], 9);
  EXPECT_EQ(bitmap.ScanLine(2)[3], 0);
}

TEST(TBitmap, AssignCopiesAndStretchDrawScales) {
  TBitmap source;
  source.SetPixelFormat(TPixelFormat::pf24bit);
  source.SetSize(1, 1);
  source.SetPixel(0, 0, clRed);
  TBitmap copy;
  copy.Assign(source);
  EXPECT_EQ(copy.GetPixel(0, 0), clRed);

  TBitmap target;
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(4, 4);
  target.Canvas().StretchDraw(Rect(1, 1, 3, 3), source);
  EXPECT_EQ(target.GetPixel(2, 2), clRed);
  EXPECT_EQ(target.GetPixel(3, 3), clBlack);
}

TEST(TBitmap, AssignSharesThePixelsUntilEitherSideWrites) {
  TBitmap source;
  source.SetPixelFormat(TPixelFormat::pf24bit);
  source.SetSize(2, 2);
  source.SetPixel(0, 0, clRed);
  TBitmap copy;
  copy.Assign(source);
  EXPECT_EQ(std::as_const(copy).Bits(), std::as_const(source).Bits());

  copy.SetPixel(1, 1, clWhite);
  EXPECT_NE(std::as_const(copy).Bits(), std::as_const(source).Bits());
  EXPECT_EQ(source.GetPixel(1, 1), clBlack);
  EXPECT_EQ(copy.GetPixel(0, 0), clRed);

  TBitmap second;
  second.Assign(source);
  source.ScanLine(0)[2] = 0;  // the red byte, written through a row of the source
  EXPECT_EQ(source.GetPixel(0, 0), clBlack);
  EXPECT_EQ(second.GetPixel(0, 0), clRed);
}

TEST(TBitmap, SavesAWindowsBitmapFile) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(2, 2);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  ASSERT_EQ(stream.DataSize(), 54 + 16);
  EXPECT_EQ(stream.Memory()[0], 'B');
  EXPECT_EQ(stream.Memory()[1], 'M');
}

}  // namespace
}  // namespace vestrel
