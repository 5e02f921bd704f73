// Pixel decoding: row geometry with Adam7, the row filters, every colour type and bit depth,
// interlacing, alpha output and the failures while rows are read.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "imaging/png_builder.h"
#include "imaging/uPng.h"
#include "imaging/uPngCpu.h"
#include "imaging/uPngFilter.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::IhdrFields;
using testing::PixelImage;
using testing::PngBuilder;

int SamplesOf(int color_type) {
  static const int kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
  return kSamples[color_type];
}

PixelImage RandomImage(int width, int height, int color_type, int depth, uint32_t seed) {
  std::mt19937 random(seed);
  PixelImage image;
  image.bits_per_pixel = SamplesOf(color_type) * depth;
  const uint64_t mask =
      image.bits_per_pixel >= 64 ? ~uint64_t{0} : (uint64_t{1} << image.bits_per_pixel) - 1;
  for (int y = 0; y < height; ++y) {
    std::vector<uint64_t> row;
    for (int x = 0; x < width; ++x)
      row.push_back((uint64_t{random()} << 32 | random()) & mask);
    image.rows.push_back(row);
  }
  return image;
}

// The expected blue, green, red and alpha of a pixel value, straight from the format's rules.
struct Expected {
  uint8_t b, g, r, a;
};
Expected ExpectedPixel(uint64_t v, int color_type, int depth,
                       const std::vector<uint32_t>& palette) {
  auto sample = [&](int k) {  // sample k of the pixel, reduced to its most significant byte
    const int samples = SamplesOf(color_type);
    const uint64_t s = (v >> (depth * (samples - 1 - k))) & ((uint64_t{1} << depth) - 1);
    return static_cast<uint8_t>(depth == 16 ? s >> 8 : s);
  };
  switch (color_type) {
    case 0: {
      const uint8_t s = sample(0);
      const uint8_t level = depth == 1 ? s * 255 : depth == 2 ? s * 85 : depth == 4 ? s * 17 : s;
      return {level, level, level, 0};
    }
    case 2:
      return {sample(2), sample(1), sample(0), 0};
    case 3: {
      const uint32_t c = v < palette.size() ? palette[v] : 0;
      return {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
    }
    case 4:
      return {sample(0), sample(0), sample(0), sample(1)};
    default:
      return {sample(2), sample(1), sample(0), sample(3)};
  }
}

struct Decoded {
  std::string error;
  TBitmap bitmap;
  TBitmap alpha;
  bool has_alpha = false;
};

void DecodeInto(const Bytes& png, Decoded& out, bool with_alpha = true) {
  TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  try {
    TPngFile file;
    file.OpenStream(stream);
    out.has_alpha = file.ConvertWithAlpha(out.bitmap, with_alpha ? &out.alpha : nullptr);
  } catch (const Exception& e) {
    out.error = e.Message();
  }
}

Bytes BuildPng(const PixelImage& image, int color_type, int depth, bool interlaced,
               const std::vector<int>& filters, const std::vector<uint32_t>& palette = {}) {
  IhdrFields f;
  f.width = static_cast<uint32_t>(image.width());
  f.height = static_cast<uint32_t>(image.height());
  f.bit_depth = static_cast<uint8_t>(depth);
  f.color_type = static_cast<uint8_t>(color_type);
  f.interlace = interlaced ? 1 : 0;
  PngBuilder builder;
  builder.Ihdr(f);
  if (color_type == 3) builder.Plte(palette);
  return builder.Idat(testing::EncodeImage(image, interlaced, filters)).Iend().bytes();
}

void ExpectImage(const Decoded& d, const PixelImage& image, int color_type, int depth,
                 const std::vector<uint32_t>& palette, const std::string& what) {
  ASSERT_EQ(d.error, "") << what;
  ASSERT_EQ(d.bitmap.PixelFormat(), TPixelFormat::pf24bit);
  ASSERT_EQ(const_cast<TBitmap&>(d.bitmap).GetWidth(), image.width()) << what;
  ASSERT_EQ(const_cast<TBitmap&>(d.bitmap).GetHeight(), image.height()) << what;
  const bool alpha = color_type == 4 || color_type == 6;
  EXPECT_EQ(d.has_alpha, alpha);
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* row = const_cast<TBitmap&>(d.bitmap).ScanLine(y);
    const uint8_t* arow = alpha ? const_cast<TBitmap&>(d.alpha).ScanLine(y) : nullptr;
    for (int x = 0; x < image.width(); ++x) {
      const Expected e = ExpectedPixel(image.rows[y][x], color_type, depth, palette);
      ASSERT_EQ(row[3 * x], e.b) << what << " at " << x << "," << y;
      ASSERT_EQ(row[3 * x + 1], e.g) << what << " at " << x << "," << y;
      ASSERT_EQ(row[3 * x + 2], e.r) << what << " at " << x << "," << y;
      if (arow) {
        ASSERT_EQ(arow[x], e.a) << what << " at " << x << "," << y;
      }
    }
  }
}

TEST(PngGeometryTest, RowAndPixelBytes) {
  struct Case {
    int width, color_type, depth;
    int64_t row_bytes;
    int32_t pixel_bytes;
  } cases[] = {
      {1, 0, 1, 1, 1},   {8, 0, 1, 1, 1},   {9, 0, 1, 2, 1},  {3, 0, 2, 1, 1},  {5, 0, 4, 3, 1},
      {5, 3, 8, 5, 1},   {5, 0, 16, 10, 2}, {5, 4, 8, 10, 2}, {5, 2, 8, 15, 3}, {5, 6, 8, 20, 4},
      {5, 2, 16, 30, 6}, {5, 6, 16, 40, 8}, {0, 2, 8, 0, 3},  {3, 2, 4, 5, 1},  {1, 2, 9, 4, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RowBytesFor(c.width, c.color_type, c.depth), c.row_bytes)
        << c.width << " " << c.color_type << " " << c.depth;
    EXPECT_EQ(PixelBytesFor(c.color_type, c.depth), c.pixel_bytes)
        << c.color_type << " " << c.depth;
  }
  EXPECT_THROW(SamplesPerPixel(1), Exception);
}

TEST(PngGeometryTest, PassSizesFollowAdam7) {
  static const int kPass[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                  {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
  auto count = [](int size, int first, int step) {
    int n = 0;
    for (int v = first; v < size; v += step)
      ++n;
    return n;
  };
  for (int size = 0; size <= 33; ++size) {
    IhdrFields f;
    f.width = static_cast<uint32_t>(size);
    f.height = static_cast<uint32_t>(size + 3);
    f.color_type = 0;
    f.bit_depth = 2;
    f.interlace = 1;
    const Bytes png = PngBuilder().Ihdr(f).bytes();
    TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
    TPngFile file;
    file.OpenStream(stream);
    for (int p = 1; p <= 7; ++p) {
      const int columns = count(size, kPass[p - 1][2], kPass[p - 1][3]);
      EXPECT_EQ(file.PassColumns(p), columns) << size << " pass " << p;
      EXPECT_EQ(file.PassRows(p), count(size + 3, kPass[p - 1][0], kPass[p - 1][1]))
          << size + 3 << " pass " << p;
      EXPECT_EQ(file.PassRowBytes(p), (columns * 2 + 7) / 8) << size << " pass " << p;
    }
  }
  // The examples: width 5 and height 3.
  IhdrFields f;
  f.width = 5;
  f.height = 3;
  f.interlace = 1;
  const Bytes png = PngBuilder().Ihdr(f).bytes();
  TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  TPngFile file;
  file.OpenStream(stream);
  const int columns[7] = {1, 1, 2, 1, 3, 2, 5};
  for (int p = 1; p <= 7; ++p)
    EXPECT_EQ(file.PassColumns(p), columns[p - 1]);
  EXPECT_EQ(file.PassRows(3), 0);
  EXPECT_EQ(file.PassRows(5), 1);
  EXPECT_EQ(file.PassRows(7), 1);
}

TEST(PngFilterTest, PaethPredictorPrefersLeftThenAbove) {
  EXPECT_EQ(PaethPredictor(10, 10, 10), 10);
  EXPECT_EQ(PaethPredictor(1, 2, 3), 1);      // p = 0: left is nearest
  EXPECT_EQ(PaethPredictor(10, 20, 10), 20);  // p = 20: above
  EXPECT_EQ(PaethPredictor(10, 20, 25), 10);  // p = 5
  EXPECT_EQ(PaethPredictor(20, 10, 15), 15);  // p = 15: upper left
  for (int a = 0; a < 256; a += 5)
    for (int b = 0; b < 256; b += 7)
      for (int c = 0; c < 256; c += 3)
        ASSERT_EQ(PaethPredictor(uint8_t(a), uint8_t(b), uint8_t(c)), testing::Paeth(a, b, c));
}

// Every filter type, for every pixel distance, at widths around the whole-pixel paths, with
// and without the processor's extended instructions.
class PngFilterSimdTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UseExtendedInstructions(GetParam()); }
  void TearDown() override { UseExtendedInstructions(true); }
};

INSTANTIATE_TEST_SUITE_P(Instructions, PngFilterSimdTest, ::testing::Values(true, false));

TEST_P(PngFilterSimdTest, EveryFilterReconstructsEveryPixelSize) {
  struct Format {
    int color_type, depth;
  } formats[] = {{0, 8}, {4, 8}, {0, 16}, {2, 8}, {6, 8}, {2, 16}, {6, 16}, {0, 1}, {3, 4}};
  for (const Format& format : formats)
    for (int filter = 0; filter <= 4; ++filter)
      for (int width : {1, 2, 3, 17}) {
        const PixelImage image =
            RandomImage(width, 4, format.color_type, format.depth, filter * 100 + width);
        std::vector<uint32_t> palette;
        for (uint32_t k = 0; k < 16; ++k)
          palette.push_back(k * 0x0F0E0D);
        Decoded d;
        DecodeInto(BuildPng(image, format.color_type, format.depth, false, {filter}, palette), d);
        ExpectImage(d, image, format.color_type, format.depth, palette,
                    "type " + std::to_string(format.color_type) + " depth " +
                        std::to_string(format.depth) + " filter " + std::to_string(filter) +
                        " width " + std::to_string(width));
      }
}

TEST_P(PngFilterSimdTest, APortionContinuingARowReconstructsAsTheWholeRow) {
  // Pixel distances of every depth, with 5 bytes for the byte-wise path of invalid depths.
  for (int bpp : {1, 2, 3, 4, 5, 6, 8})
    for (int filter = 1; filter <= 4; ++filter) {
      const int n = 13 * bpp;
      std::mt19937 random(bpp * 10 + filter);
      Bytes prev(n, '\0'), row(n, '\0');
      for (auto& c : prev)
        c = static_cast<char>(random());
      for (auto& c : row)
        c = static_cast<char>(random());
      const Bytes filtered = testing::FilterRow(filter, row, prev, bpp).substr(1);
      for (int split : {1, 2, 7, 12}) {
        const int at = split * bpp;
        Bytes work = prev, raw = filtered;
        auto* w = reinterpret_cast<uint8_t*>(&work[0]);
        auto* r = reinterpret_cast<uint8_t*>(&raw[0]);
        uint8_t upper_left[8];
        std::memcpy(upper_left, w + at - bpp, static_cast<size_t>(bpp));
        Unfilter(static_cast<uint8_t>(filter), w, r, at, bpp);
        Unfilter(static_cast<uint8_t>(filter), w + at, r + at, n - at, bpp, upper_left);
        EXPECT_EQ(work, row) << "bpp " << bpp << " filter " << filter << " split " << split;
      }
    }
}

TEST(PngFilterTest, UnfilterWorksInPlaceForOddPixelDistances) {
  // Pixel distances of invalid bit depths (here 5 bytes) take the byte-wise path.
  for (int filter = 1; filter <= 4; ++filter) {
    std::mt19937 random(filter);
    Bytes prev(23, '\0'), row(23, '\0');
    for (auto& c : prev)
      c = static_cast<char>(random());
    for (auto& c : row)
      c = static_cast<char>(random());
    Bytes raw = testing::FilterRow(filter, row, prev, 5).substr(1);
    Bytes work = prev;
    Unfilter(static_cast<uint8_t>(filter), reinterpret_cast<uint8_t*>(&work[0]),
             reinterpret_cast<uint8_t*>(&raw[0]), 23, 5);
    EXPECT_EQ(work, row) << filter;
  }
}

TEST(PngFilterTest, FirstRowsReconstructAgainstZeros) {
  // Up and Paeth on a first row take the row above as zeros, in the image and in every pass.
  const PixelImage image = RandomImage(9, 9, 2, 8, 7);
  for (bool interlaced : {false, true})
    for (int filter : {2, 4}) {
      Decoded d;
      DecodeInto(BuildPng(image, 2, 8, interlaced, {filter}), d);
      ExpectImage(d, image, 2, 8, {}, "filter " + std::to_string(filter));
    }
}

TEST(PngFilterTest, UnknownFilterTypeRaises) {
  IhdrFields f;
  f.color_type = 0;
  Decoded d;
  DecodeInto(PngBuilder().Ihdr(f).Idat(Bytes("\x05\x10", 2)).bytes(), d);
  EXPECT_EQ(d.error, "Unknown filter type");
}

TEST(PngConvertTest, EveryColourTypeAndDepth) {
  struct Format {
    int color_type, depth;
  } formats[] = {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                 {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
  for (const Format& format : formats)
    for (bool interlaced : {false, true}) {
      const PixelImage image = RandomImage(13, 11, format.color_type, format.depth, 42);
      std::vector<uint32_t> palette;
      // Fewer entries than indexes: the missing ones must come out black.
      const uint32_t entries = format.depth == 1 ? 2 : (1u << format.depth) * 3 / 4;
      for (uint32_t k = 0; k < entries; ++k)
        palette.push_back(0x123456 * (k + 1));
      Decoded d;
      DecodeInto(
          BuildPng(image, format.color_type, format.depth, interlaced, {0, 1, 2, 3, 4}, palette),
          d);
      ExpectImage(d, image, format.color_type, format.depth, palette,
                  "type " + std::to_string(format.color_type) + " depth " +
                      std::to_string(format.depth) + (interlaced ? " interlaced" : ""));
    }
}

TEST(PngConvertTest, GreyLevelsOfLowDepths) {
  // 1-bit: 0 black, 1 white; 2-bit: 3 gives 255; 4-bit: sample x 17.
  struct Case {
    int depth;
    uint64_t sample;
    uint8_t level;
  } cases[] = {{1, 0, 0}, {1, 1, 255}, {2, 1, 85}, {2, 3, 255}, {4, 1, 17}, {4, 15, 255}};
  for (const Case& c : cases) {
    PixelImage image;
    image.bits_per_pixel = c.depth;
    image.rows = {{c.sample}};
    Decoded d;
    DecodeInto(BuildPng(image, 0, c.depth, false, {0}), d);
    ASSERT_EQ(d.error, "");
    EXPECT_EQ(d.bitmap.GetPixel(0, 0), RGB(c.level, c.level, c.level))
        << c.depth << " " << c.sample;
  }
}

TEST(PngConvertTest, SixteenBitsGiveTheirHighBytes) {
  const PixelImage wide = RandomImage(7, 5, 2, 16, 3);
  PixelImage narrow;
  narrow.bits_per_pixel = 24;
  for (const auto& row : wide.rows) {
    std::vector<uint64_t> out;
    for (uint64_t v : row)
      out.push_back((v >> 24 & 0xFF0000) | (v >> 16 & 0xFF00) | (v >> 8 & 0xFF));
    narrow.rows.push_back(out);
  }
  Decoded d16, d8;
  DecodeInto(BuildPng(wide, 2, 16, false, {4}), d16);
  DecodeInto(BuildPng(narrow, 2, 8, false, {4}), d8);
  ASSERT_EQ(d16.error, "");
  ASSERT_EQ(d8.error, "");
  for (int y = 0; y < 5; ++y)
    EXPECT_EQ(0, memcmp(d16.bitmap.ScanLine(y), d8.bitmap.ScanLine(y), 21)) << y;
}

TEST(PngConvertTest, AlphaGoesToItsOwnBitmapAndColoursStayAsStored) {
  PixelImage image;
  image.bits_per_pixel = 32;
  image.rows = {{0x10203000, 0x405060FF}};  // the first pixel fully transparent
  Decoded d;
  DecodeInto(BuildPng(image, 6, 8, false, {0}), d);
  ASSERT_EQ(d.error, "");
  EXPECT_TRUE(d.has_alpha);
  EXPECT_EQ(d.bitmap.GetPixel(0, 0), RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(d.alpha.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(d.alpha.ScanLine(0)[0], 0x00);
  EXPECT_EQ(d.alpha.ScanLine(0)[1], 0xFF);

  // Without alpha in the image the alpha bitmap is left alone.
  Decoded rgb;
  rgb.alpha.SetSize(3, 3);
  image.bits_per_pixel = 24;
  image.rows = {{0x102030}};
  DecodeInto(BuildPng(image, 2, 8, false, {0}), rgb);
  EXPECT_FALSE(rgb.has_alpha);
  EXPECT_EQ(rgb.alpha.GetWidth(), 3);

  // Without an alpha bitmap the alpha samples are dropped.
  Decoded no_alpha;
  image.bits_per_pixel = 16;
  image.rows = {{0x80FF}};
  DecodeInto(BuildPng(image, 4, 8, false, {0}), no_alpha, false);
  ASSERT_EQ(no_alpha.error, "");
  EXPECT_TRUE(no_alpha.has_alpha);
  EXPECT_EQ(no_alpha.bitmap.GetPixel(0, 0), RGB(0x80, 0x80, 0x80));
}

TEST(PngConvertTest, UnsupportedDepthsGiveAnUntouchedBitmapOfTheRightSize) {
  // Colour type 2 at depth 4: each row holds 12 bits per pixel and nothing is written.
  IhdrFields f;
  f.width = 3;
  f.height = 2;
  f.bit_depth = 4;
  Decoded d;
  DecodeInto(
      PngBuilder().Ihdr(f).Idat(Bytes("\0\xff\xff\xff\xff\xff\0\xff\xff\xff\xff\xff", 12)).bytes(),
      d);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.bitmap.GetWidth(), 3);
  EXPECT_EQ(d.bitmap.GetHeight(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(d.bitmap.GetPixel(x, y), RGB(0, 0, 0));
  // Depths of 0, 3 and 255 for grey and palette: rows of filter bytes alone, or of many bytes.
  for (uint8_t type : {0, 3})
    for (uint8_t depth : {0, 3, 255}) {
      f.color_type = type;
      f.bit_depth = depth;
      const int32_t row_bytes = (3 * depth + 7) / 8;
      Decoded odd;
      DecodeInto(PngBuilder()
                     .Ihdr(f)
                     .Plte({0xFF0000})
                     .Idat(Bytes(static_cast<size_t>(2 * (row_bytes + 1)), '\0'))
                     .bytes(),
                 odd);
      EXPECT_EQ(odd.error, "") << int(type) << " at depth " << int(depth);
      EXPECT_EQ(odd.bitmap.GetPixel(2, 1), RGB(0, 0, 0));
    }
}

TEST(PngInterlaceTest, EmptyPassesAreSkippedWithoutReading) {
  // 1 x 1: only pass 1 has data, two bytes; reading any further pass would fail.
  IhdrFields f;
  f.color_type = 0;
  f.interlace = 1;
  Decoded d;
  DecodeInto(PngBuilder().Ihdr(f).Idat(Bytes("\0\x7f", 2)).bytes(), d);
  ASSERT_EQ(d.error, "");
  EXPECT_EQ(d.bitmap.GetPixel(0, 0), RGB(0x7f, 0x7f, 0x7f));
  // Width 5, height 3: pass 3 has no rows, and the small sizes all round.
  for (int w = 1; w <= 9; ++w)
    for (int h = 1; h <= 9; ++h) {
      const PixelImage image = RandomImage(w, h, 2, 8, w * 10 + h);
      Decoded di;
      DecodeInto(BuildPng(image, 2, 8, true, {1, 4}), di);
      ExpectImage(di, image, 2, 8, {}, std::to_string(w) + "x" + std::to_string(h));
    }
}

TEST(PngDecodeTest, AFileConvertsAgainWhileOpen) {
  for (bool interlaced : {false, true}) {
    const PixelImage image = RandomImage(10, 6, 2, 8, 5);
    const Bytes png = BuildPng(image, 2, 8, interlaced, {4});
    TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
    TPngFile file;
    file.OpenStream(stream);
    TBitmap first, second;
    file.ConvertToBitmap(first);
    file.ConvertToBitmap(second);
    for (int y = 0; y < 6; ++y)
      EXPECT_EQ(0, memcmp(first.ScanLine(y), second.ScanLine(y), 30));
  }
}

TEST(PngDecodeTest, ShortDataLeavesTheRowsDecodedSoFar) {
  IhdrFields f;
  f.width = 2;
  f.height = 3;
  f.color_type = 0;
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  const Bytes png = PngBuilder().Ihdr(f).Idat(Bytes("\0\x11\x22\0\x33", 5)).bytes();
  TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  TPngFile file;
  file.OpenStream(stream);
  try {
    file.ConvertToBitmap(bitmap);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.GetHeight(), 3);
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0x22, 0x22, 0x22));
}

TEST(PngDecodeTest, RowsTheDataDoesNotReachAreZeroWhateverTheBitmapsHeld) {
  // 5 x 4 RGBA rows (odd width: the rows have padding) whose data ends, or has a bad filter
  // type, after the second row, decoded into bitmaps of the final size holding other pixels, which
  // a third bitmap shares.
  IhdrFields f;
  f.width = 5;
  f.height = 4;
  f.color_type = 6;
  Bytes rows;
  for (int y = 0; y < 4; ++y) {
    rows.push_back('\0');
    for (int i = 0; i < 20; ++i)
      rows.push_back(static_cast<char>(0x40 + y * 20 + i));
  }
  Bytes bad_filter = rows;
  bad_filter[2 * 21] = 7;
  const struct {
    Bytes png;
    const char* error;
  } cases[] = {
      {PngBuilder().Ihdr(f).Idat(rows.substr(0, 2 * 21 + 5)).bytes(), "Stream read error"},
      {PngBuilder().Ihdr(f).Idat(bad_filter).bytes(), "Unknown filter type"},
  };
  for (const auto& c : cases) {
    Decoded d;
    for (TBitmap* bitmap : {&d.bitmap, &d.alpha}) {
      bitmap->SetPixelFormat(bitmap == &d.bitmap ? TPixelFormat::pf24bit : TPixelFormat::pf8bit);
      bitmap->SetSize(5, 4);
      std::memset(bitmap->Bits(), 0x5A, static_cast<size_t>(bitmap->RowBytes()) * 4);
    }
    TBitmap sharer;
    sharer.Assign(d.bitmap);
    DecodeInto(c.png, d);
    EXPECT_EQ(d.error, c.error);
    EXPECT_EQ(sharer.GetPixel(4, 3), RGB(0x5A, 0x5A, 0x5A));
    ASSERT_EQ(d.bitmap.GetHeight(), 4);
    ASSERT_EQ(d.alpha.GetHeight(), 4);
    for (int y = 0; y < 4; ++y) {
      const uint8_t* pixels = d.bitmap.ScanLine(y);
      const uint8_t* alpha = d.alpha.ScanLine(y);
      for (int x = 0; x < 5; ++x) {
        const int v = 0x40 + y * 20 + x * 4;
        const bool decoded = y < 2;
        EXPECT_EQ(d.bitmap.GetPixel(x, y), decoded ? RGB(v, v + 1, v + 2) : RGB(0, 0, 0))
            << x << "," << y;
        EXPECT_EQ(alpha[x], decoded ? v + 3 : 0) << x << "," << y;
      }
      // The padding of the rows is zero, as in any bitmap.
      EXPECT_EQ(pixels[15], 0);
      EXPECT_EQ(alpha[5], 0);
    }
  }
}

TEST(PngDecodeTest, LargeImagesSpanManyInputBlocks) {
  // Noise compresses badly: well over the inflater's input portion, in several IDAT chunks.
  const PixelImage image = RandomImage(300, 200, 6, 8, 11);
  const Bytes z = testing::Zlib(testing::EncodeImage(image, false, {0, 1, 2, 3, 4}));
  IhdrFields f;
  f.width = 300;
  f.height = 200;
  f.color_type = 6;
  PngBuilder builder;
  builder.Ihdr(f);
  for (size_t at = 0; at < z.size(); at += 8192)
    builder.Chunk("IDAT", z.substr(at, 8192));
  Decoded d;
  DecodeInto(builder.Iend().bytes(), d);
  ExpectImage(d, image, 6, 8, {}, "300x200");
}

}  // namespace
}  // namespace vestrel

namespace vestrel {
namespace {

TEST(PngDecodeTest, WideRowsAreReadInPortions) {
  // Rows beyond the reader's portion of 64 KiB, with every filter and every pixel distance
  // class, non-interlaced and in Adam7 passes.
  struct Case {
    int width, color_type, depth;
    bool interlaced;
  } cases[] = {{23000, 2, 8, false},
               {9000, 6, 16, false},
               {560000, 0, 1, false},
               {70000, 0, 8, false},
               {30000, 6, 8, true}};
  for (const Case& c : cases) {
    const PixelImage image = RandomImage(c.width, 5, c.color_type, c.depth, c.width);
    Decoded d;
    DecodeInto(BuildPng(image, c.color_type, c.depth, c.interlaced, {1, 2, 3, 4, 0}), d);
    ExpectImage(d, image, c.color_type, c.depth, {}, "width " + std::to_string(c.width));
  }
}

// Streams zlib data of rows made by row_of(y), without holding them all.
Bytes ZlibOfRows(int height, const std::function<Bytes(int)>& row_of) {
  z_stream z{};
  deflateInit(&z, 6);
  Bytes out;
  uint8_t buffer[65536];
  for (int y = 0; y <= height; ++y) {
    Bytes row = y < height ? row_of(y) : Bytes();
    z.next_in = reinterpret_cast<Bytef*>(&row[0]);
    z.avail_in = static_cast<uInt>(row.size());
    int result;
    do {
      z.next_out = buffer;
      z.avail_out = sizeof buffer;
      result = deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      out.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (y == height && result != Z_STREAM_END));
  }
  deflateEnd(&z);
  return out;
}

TEST(PngDecodeTest, ALargePictureGrowsItsBitmapWithTheRows) {
  // Larger than what is sized before any row is decoded: the bitmap grows as rows arrive and
  // keeps every row it had.
  IhdrFields f;
  f.width = 4096;
  f.height = 2800;
  f.color_type = 2;
  auto row_of = [](int y) {
    Bytes row(1 + 3 * 4096, static_cast<char>(y % 251));
    row[0] = 0;
    row[1] = static_cast<char>(y >> 8);
    return row;
  };
  const Bytes png = PngBuilder().Ihdr(f).Chunk("IDAT", ZlibOfRows(2800, row_of)).bytes();
  Decoded d;
  DecodeInto(png, d);
  ASSERT_EQ(d.error, "");
  ASSERT_EQ(d.bitmap.PixelFormat(), TPixelFormat::pf24bit);
  TBitmap& bitmap = d.bitmap;
  ASSERT_EQ(bitmap.GetHeight(), 2800);
  for (int y = 0; y < 2800; ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    ASSERT_EQ(row[2], y >> 8) << y;  // the first red sample
    ASSERT_EQ(row[3 * 4096 - 1], y % 251) << y;
  }
}

TEST(PngDecodeTest, LargePicturesTheirDataCannotFillAreRefused) {
  // Above 16 megapixels the image data must be able to inflate to the rows the header
  // declares; the bitmap is then left as it was.
  IhdrFields f;
  f.width = 16384;
  f.height = 21845;
  const Bytes refused[] = {
      PngBuilder().Ihdr(f).Iend().bytes(),
      PngBuilder().Ihdr(f).Chunk("IDAT", Bytes(1000000, '\x55')).bytes(),
  };
  for (const Bytes& png : refused) {
    Decoded d;
    d.bitmap.SetSize(3, 1);
    DecodeInto(png, d);
    EXPECT_EQ(d.error, "Image data too short for 16384 x 21845 pixels");
    EXPECT_EQ(d.bitmap.GetWidth(), 3);
  }
  // Enough data for the claim passes the check and fails only where the data fails.
  Decoded d;
  DecodeInto(PngBuilder().Ihdr(f).Chunk("IDAT", Bytes(1100000, '\x55')).bytes(), d);
  EXPECT_EQ(d.error, "error");
}

}  // namespace
}  // namespace vestrel
