#include "image_dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bitmap.h"

namespace vestrel {
namespace {

// The dump written straight from the pixels, one GetPixel at a time.
std::vector<uint8_t> ExpectedDump(TBitmap& bitmap) {
  std::vector<uint8_t> dump(8);
  for (int i = 0; i < 4; ++i) {
    dump[i] = static_cast<uint8_t>(static_cast<uint32_t>(bitmap.Width()) >> (8 * i));
    dump[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(bitmap.Height()) >> (8 * i));
  }
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const TColor color = bitmap.GetPixel(x, y);
      dump.insert(dump.end(), {GetBValue(color), GetGValue(color), GetRValue(color)});
    }
  return dump;
}

// Rows of a bitmap of colour indexes are converted a batch at a time into room for a number of
// rows that depends on their width; every width and height must come out whole, row by row.
TEST(WriteDump, ConvertsEveryRowOfAnIndexedBitmapWhateverItsSize) {
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {3, 2000}, {40000, 3}, {50000, 3}, {100000, 2}, {87382, 5}};
  for (const auto& size : sizes) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf8bit);
    for (int i = 0; i < 256; ++i)
      bitmap.ColorTable()[static_cast<size_t>(i)] = TPaletteEntry{
          static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7), 0};
    bitmap.SetSize(size.width, size.height);
    for (int32_t y = 0; y < size.height; ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      for (int32_t x = 0; x < size.width; ++x)
        row[x] = static_cast<uint8_t>(x * 3 + y * 11);
    }
    size_t largest_batch = 0;
    WriteDump(bitmap, [&](const TDumpPiece*, size_t count) {
      largest_batch = std::max(largest_batch, count);
      return true;
    });
    EXPECT_LE(largest_batch, 1024u) << size.width << " x " << size.height;
    EXPECT_TRUE(DumpBitmap(bitmap) == ExpectedDump(bitmap)) << size.width << " x " << size.height;
  }
}

}  // namespace
}  // namespace vestrel
