#include "gif/QxGifDecoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>

#include "gif/QxGifData.h"
#include "gif_builder.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::CodeWriter;
using testing::LzwEncode;

// Entry i is (i, 2i, 3i) modulo 256, so each pixel tells its index.
TColorTable Table(int entries) {
  Bytes rgb;
  for (int i = 0; i < entries; ++i)
    for (int k = 1; k <= 3; ++k)
      rgb.push_back(static_cast<uint8_t>(i * k));
  TReadOnlyMemoryStream stream(rgb.data(), static_cast<int64_t>(rgb.size()));
  return TColorTable(static_cast<int32_t>(rgb.size()), stream);
}

constexpr TColor kWhite = clWhite;

TColor ColorOf(int index) {
  return RGB(static_cast<uint8_t>(index), static_cast<uint8_t>(2 * index),
             static_cast<uint8_t>(3 * index));
}

struct Frame {
  int width = 4;
  int height = 1;
  bool interlaced = false;
  int transparent = -1;
  TPoint offset{};
  int min_code_size = 2;
  int table_entries = 4;
};

// A white 24-bit bitmap of the given size with the frame decoded onto it.
std::unique_ptr<TBitmap> DecodeInto(const Bytes& codes, const Frame& frame, int target_width,
                                    int target_height,
                                    TPixelFormat format = TPixelFormat::pf24bit) {
  auto bitmap = std::make_unique<TBitmap>();
  TBitmap& target = *bitmap;
  target.SetPixelFormat(format);
  target.SetSize(target_width, target_height);
  target.Canvas().Brush.Color = kWhite;
  target.Canvas().FillRect(Rect(0, 0, target_width, target_height));
  TMemoryStream raster;
  raster.WriteBuffer(codes.data(), static_cast<int32_t>(codes.size()));
  TDecoder decoder(frame.min_code_size, raster);
  decoder.Decode(target, frame.width, frame.height, frame.interlaced, frame.transparent,
                 frame.offset, Table(frame.table_entries));
  return bitmap;
}

std::unique_ptr<TBitmap> Decode(const Bytes& codes, const Frame& frame) {
  return DecodeInto(codes, frame, frame.width, frame.height);
}

// The pixels of row y as colours.
std::vector<TColor> Row(TBitmap& bitmap, int y) {
  std::vector<TColor> row;
  for (int x = 0; x < bitmap.Width(); ++x)
    row.push_back(bitmap.GetPixel(x, y));
  return row;
}

std::vector<TColor> Colors(std::initializer_list<int> indices) {
  std::vector<TColor> colors;
  for (int i : indices)
    colors.push_back(i < 0 ? kWhite : ColorOf(i));
  return colors;
}

// Codes for min code size 2: clear 4, end 5, first free code 6.
Bytes Codes(std::initializer_list<std::pair<int, int>> codes_and_widths) {
  CodeWriter writer;
  for (const auto& [code, width] : codes_and_widths)
    writer.Put(code, width);
  return writer.bytes();
}

std::string ErrorOf(const Bytes& codes, const Frame& frame) {
  try {
    Decode(codes, frame);
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

TEST(TDecoder, AcceptsMinimumCodeSizesFrom2To9) {
  TMemoryStream raster;
  for (int size : {2, 9})
    EXPECT_NO_THROW(TDecoder(size, raster));
  for (int size : {0, 1, 10, 12, 255}) {
    try {
      TDecoder decoder(size, raster);
      ADD_FAILURE() << size;
    } catch (const EInvalidGraphicOperation& error) {
      EXPECT_EQ(error.Message(), "Invalid LZW Code Size: " + std::to_string(size));
    }
  }
}

TEST(TDecoder, WidensFrom3To4BitsWhenTheNextCodeReaches8) {
  // After the clear code, 0, 1 and 2 fill slots 6 and 7; from then on codes are 4 bits.
  const Bytes codes = Codes({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {5, 4}});
  auto bitmap = Decode(codes, Frame{});
  EXPECT_EQ(Row(*bitmap, 0), Colors({0, 1, 2, 3}));
}

TEST(TDecoder, ReadsCodesLeastSignificantBitFirst) {
  TMemoryStream raster;
  const Bytes bytes = Codes({{4, 3}, {3, 3}, {6, 3}});
  raster.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  TDecoder decoder(2, raster);
  EXPECT_EQ(decoder.ReadCode(), 4);
  EXPECT_EQ(decoder.ReadCode(), 3);
  EXPECT_EQ(decoder.ReadCode(), 6);
}

TEST(TDecoder, TreatsARunOfClearCodesAsOne) {
  const Bytes codes = Codes({{4, 3}, {4, 3}, {4, 3}, {1, 3}, {2, 3}, {5, 3}});
  Frame frame;
  frame.width = 2;
  auto bitmap = Decode(codes, frame);
  EXPECT_EQ(Row(*bitmap, 0), Colors({1, 2}));
}

TEST(TDecoder, DecodesACodeEqualToTheNextFreeCodeAsThePreviousStringPlusItsFirstByte) {
  // 1, then 6 (not yet defined) = "1 1"; 7 = string(6) + first byte = "1 1 1"... here 6 then
  // 2 defines 7 = "1 1 2".
  const Bytes codes = Codes({{4, 3}, {1, 3}, {6, 3}, {2, 3}, {7, 4}, {5, 4}});
  Frame frame;
  frame.width = 9;
  auto bitmap = Decode(codes, frame);
  EXPECT_EQ(Row(*bitmap, 0), Colors({1, 1, 1, 2, 1, 1, 2, -1, -1}));
}

TEST(TDecoder, RefusesBrokenCodeStreams) {
  const struct {
    const char* what;
    Bytes codes;
    std::string error;
  } cases[] = {
      {"clear then end", Codes({{4, 3}, {5, 3}}), "Invalid stream format"},
      {"clears then end", Codes({{4, 3}, {4, 3}, {5, 3}}), "Invalid stream format"},
      {"code above the next free code", Codes({{4, 3}, {1, 3}, {7, 3}}), "Invalid stream format"},
      {"no end code", Codes({{4, 3}, {1, 3}, {2, 3}}), "Can not read stream"},
      {"no data at all", Bytes{}, "Can not read stream"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf(c.codes, Frame{}), c.error) << c.what;
}

TEST(TDecoder, KeepsThePixelsWrittenBeforeAnError) {
  // One pixel, then the data ends inside the next code.
  const Bytes codes = Codes({{4, 3}, {1, 3}});
  TBitmap target;
  target.SetPixelFormat(TPixelFormat::pf24bit);
  target.SetSize(4, 1);
  target.Canvas().FillRect(Rect(0, 0, 4, 1));
  TMemoryStream raster;
  raster.WriteBuffer(codes.data(), static_cast<int32_t>(codes.size()));
  TDecoder decoder(2, raster);
  EXPECT_THROW(decoder.Decode(target, 4, 1, false, -1, TPoint{}, Table(4)), Exception);
  EXPECT_EQ(Row(target, 0), Colors({1, -1, -1, -1}));
}

TEST(TDecoder, ReadsAFirstCodeAtOrAboveTheNextFreeCodeAsIndex0) {
  const Bytes after_clear = Codes({{4, 3}, {7, 3}, {1, 3}, {5, 3}});
  const Bytes at_start = Codes({{6, 3}, {1, 3}, {5, 3}});
  Frame frame;
  frame.width = 2;
  for (const Bytes& codes : {after_clear, at_start}) {
    auto bitmap = Decode(codes, frame);
    EXPECT_EQ(Row(*bitmap, 0), Colors({0, 1}));
  }
}

TEST(TDecoder, StopsAtTheEndCodeAndLeavesTheRestUntouched) {
  const Bytes codes = Codes({{4, 3}, {2, 3}, {5, 3}, {1, 3}});
  Frame frame;
  frame.height = 2;
  auto bitmap = Decode(codes, frame);
  EXPECT_EQ(Row(*bitmap, 0), Colors({2, -1, -1, -1}));
  EXPECT_EQ(Row(*bitmap, 1), Colors({-1, -1, -1, -1}));
}

Bytes Noise(size_t count, int colors, uint32_t seed) {
  Bytes indices(count);
  for (uint8_t& v : indices) {
    seed = seed * 1103515245 + 12345;
    v = static_cast<uint8_t>((seed >> 16) % colors);
  }
  return indices;
}

TEST(TDecoder, DecodesTablesClearedWhenFullAndDeferredClears) {
  // Noise fills the 4096-entry table several times over.
  const int width = 200, height = 100;
  const Bytes indices = Noise(width * height, 16, 7);
  Frame frame;
  frame.width = width;
  frame.height = height;
  frame.min_code_size = 4;
  frame.table_entries = 16;
  for (bool clear_when_full : {true, false}) {
    SCOPED_TRACE(clear_when_full ? "clear when full" : "deferred clear");
    auto bitmap = Decode(LzwEncode(indices, 4, clear_when_full), frame);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        ASSERT_EQ(bitmap->GetPixel(x, y), ColorOf(indices[y * width + x])) << x << "," << y;
  }
}

TEST(TDecoder, FillsInterlacedRowsPassByPass) {
  // One pixel per row; pixel k of the data carries index k, so each row shows its rank.
  const struct {
    int height;
    std::vector<int> order;
  } cases[] = {
      {8, {0, 4, 2, 6, 1, 3, 5, 7}},
      {3, {0, 2, 1}},
      {1, {0}},
      {5, {0, 4, 2, 1, 3}},
  };
  for (const auto& c : cases) {
    Bytes indices(static_cast<size_t>(c.height));
    std::iota(indices.begin(), indices.end(), 0);
    Frame frame;
    frame.width = 1;
    frame.height = c.height;
    frame.interlaced = true;
    frame.min_code_size = 3;
    frame.table_entries = 8;
    auto bitmap = Decode(LzwEncode(indices, 3), frame);
    for (int k = 0; k < c.height; ++k)
      EXPECT_EQ(bitmap->GetPixel(0, c.order[static_cast<size_t>(k)]), ColorOf(k))
          << "height " << c.height << ", data row " << k;
  }
}

TEST(TDecoder, LeavesTransparentPixelsAsTheyWere) {
  Frame frame;
  frame.transparent = 1;
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pfDevice}) {
    auto bitmap = DecodeInto(LzwEncode({0, 1, 2, 1}, 2), frame, 4, 1, format);
    EXPECT_EQ(Row(*bitmap, 0), Colors({0, -1, 2, -1}));
  }
}

TEST(TDecoder, PlacesTheFrameAtItsOffsetAndDropsWhatFallsOutside) {
  // A 3 x 3 frame at (2, 1) on a 4 x 3 target: one column and one row fall outside.
  Frame frame;
  frame.width = 3;
  frame.height = 3;
  frame.offset = TPoint{2, 1};
  const Bytes codes = LzwEncode({0, 1, 2, 3, 0, 1, 2, 3, 0}, 2);
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pfDevice}) {
    auto bitmap = DecodeInto(codes, frame, 4, 3, format);
    EXPECT_EQ(Row(*bitmap, 0), Colors({-1, -1, -1, -1}));
    EXPECT_EQ(Row(*bitmap, 1), Colors({-1, -1, 0, 1}));
    EXPECT_EQ(Row(*bitmap, 2), Colors({-1, -1, 3, 0}));
  }
}

TEST(TDecoder, DropsWhatFallsLeftOfOrAboveTheTarget) {
  // A 3 x 3 frame at (-2, -1) on a 4 x 3 target: two columns and one row fall outside.
  Frame frame;
  frame.width = 3;
  frame.height = 3;
  frame.offset = TPoint{-2, -1};
  const Bytes codes = LzwEncode({0, 1, 2, 3, 0, 1, 2, 3, 0}, 2);
  for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pfDevice}) {
    auto bitmap = DecodeInto(codes, frame, 4, 3, format);
    EXPECT_EQ(Row(*bitmap, 0), Colors({1, -1, -1, -1}));
    EXPECT_EQ(Row(*bitmap, 1), Colors({0, -1, -1, -1}));
    EXPECT_EQ(Row(*bitmap, 2), Colors({-1, -1, -1, -1}));
  }
  // Entirely outside on every side.
  for (TPoint offset : {TPoint{-3, 0}, TPoint{0, -3}, TPoint{4, 0}, TPoint{0, 3}}) {
    frame.offset = offset;
    auto bitmap = DecodeInto(codes, frame, 4, 3);
    for (int y = 0; y < 3; ++y)
      EXPECT_EQ(Row(*bitmap, y), Colors({-1, -1, -1, -1}));
  }
}

TEST(TDecoder, BoundsThePixelsOfTheDensestData) {
  // Rows of 4091 pixels: the longest string. Only the last row lands on the 1-row target, so
  // it shows whether the data reached that far.
  const int width = 4091;
  for (int64_t rows : {1, 2000, 20000}) {
    const Bytes bomb = testing::LzwBomb(width * rows);
    EXPECT_LE(width * rows, TDecoder::MaxPixels(static_cast<int64_t>(bomb.size()))) << rows;
    Frame frame;
    frame.width = width;
    frame.height = static_cast<int>(rows);
    frame.offset = TPoint{0, static_cast<int32_t>(1 - rows)};
    auto bitmap = DecodeInto(bomb, frame, width, 1);
    EXPECT_EQ(bitmap->GetPixel(width - 1, 0), ColorOf(0)) << rows;
  }
  // At 12 bits a code, no more than 4096 pixels each.
  EXPECT_EQ(TDecoder::MaxPixels(3), 8192);
  EXPECT_EQ(TDecoder::MaxPixels(0), 0);
}

TEST(TDecoder, DropsPixelsBeyondTheFramesLastRow) {
  Frame frame;
  frame.width = 2;
  frame.height = 1;
  auto bitmap = DecodeInto(LzwEncode({1, 2, 3, 3, 3}, 2), frame, 2, 3);
  EXPECT_EQ(Row(*bitmap, 0), Colors({1, 2}));
  EXPECT_EQ(Row(*bitmap, 1), Colors({-1, -1}));
}

TEST(TDecoder, ShowsIndicesBeyondTheColourTableAsBlack) {
  Frame frame;
  frame.table_entries = 2;
  auto bitmap = Decode(LzwEncode({0, 1, 2, 3}, 2), frame);
  EXPECT_EQ(Row(*bitmap, 0), (std::vector<TColor>{ColorOf(0), ColorOf(1), clBlack, clBlack}));
}

TEST(TDecoder, HandlesNineBitLiteralsBeyondAnyTable) {
  // Index 256 + 1 is black and does not match transparent index 1.
  CodeWriter writer;
  for (int code : {512, 1, 257, 513})
    writer.Put(code, 10);
  Frame frame;
  frame.width = 2;
  frame.min_code_size = 9;
  frame.table_entries = 256;
  frame.transparent = 1;
  auto bitmap = Decode(writer.bytes(), frame);
  EXPECT_EQ(Row(*bitmap, 0), (std::vector<TColor>{kWhite, clBlack}));
}

TEST(TDecoder, DrawsNothingForAFrameWithoutPixels) {
  Frame frame;
  frame.width = 0;
  frame.height = 0;
  auto bitmap = DecodeInto(LzwEncode({1, 2}, 2), frame, 2, 1);
  EXPECT_EQ(Row(*bitmap, 0), Colors({-1, -1}));
}

}  // namespace
}  // namespace vestrel
