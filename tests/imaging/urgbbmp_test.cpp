#include "imaging/urgbbmp.h"

#include <gtest/gtest.h>

#include "platform/bitmap.h"

namespace vestrel {
namespace {

TEST(ScanlineStrideTest, OneRowAnswersLikeATallerBitmap) {
  for (TPixelFormat format : {TPixelFormat::pf8bit, TPixelFormat::pf24bit}) {
    TBitmap one, tall;
    one.SetPixelFormat(format);
    tall.SetPixelFormat(format);
    one.SetSize(5, 1);
    tall.SetSize(5, 4);
    EXPECT_EQ(ScanlineStride(one), ScanlineStride(tall));
    EXPECT_EQ(tall.ScanLine(0) + 3 * ScanlineStride(tall), tall.ScanLine(3));
    EXPECT_LT(ScanlineStride(tall), 0);  // rows are kept bottom-up
  }
  TBitmap empty;
  empty.SetPixelFormat(TPixelFormat::pf24bit);
  empty.SetSize(7, 0);
  EXPECT_EQ(ScanlineStride(empty), 7);
}

}  // namespace
}  // namespace vestrel
