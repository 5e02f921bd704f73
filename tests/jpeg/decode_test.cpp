// Decoding to a bitmap: true colour, gray and palette output, CMYK, margins, row checkpoints,
// progressive display and palettes given from outside.
#include <gtest/gtest.h>

#include <jerror.h>

#include <algorithm>
#include <set>

#include "jpeg/jconsts.h"
#include "jpeg/jpeg_builder.h"
#include "jpeg/jpeg_image.h"
#include "jpeg/uCmyk.h"
#include "jpeg_fixtures.h"
#include "jpeg_test_support.h"
#include "platform/palette.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::JpegBuilder;

void LoadBytes(TJpegImage& image, const Bytes& bytes) {
  TMemoryStream stream;
  testing::Load(stream, bytes);
  image.LoadFromStream(stream);
}

std::set<int> DistinctIndexes(TBitmap& bitmap) {
  std::set<int> indexes;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      indexes.insert(bitmap.ScanLine(y)[x]);
  return indexes;
}

// The mean difference of two pictures' bytes (blue, green, red of every pixel).
long MeanDifference(const Bytes& exact, const Bytes& approximate) {
  EXPECT_EQ(exact.size(), approximate.size());
  if (exact.empty() || exact.size() != approximate.size()) return 255;
  long total = 0;
  for (size_t i = 0; i < exact.size(); ++i)
    total += std::abs(exact[i] - approximate[i]);
  return total / static_cast<long>(exact.size());
}

TEST(JpegDecode, ColourFilesGiveTrueColourInBlueGreenRedOrder) {
  const Bytes file = testing::MakeJpeg(33, 17, testing::Gradient);
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odTrueColor);
  LoadBytes(image, file);
  TBitmap* bitmap = image.GetDecoded();
  ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(testing::PixelsBGR(*bitmap), testing::DecodePlain(file));
  // A second use returns the same bitmap without decoding.
  EXPECT_EQ(image.GetDecoded(), bitmap);
}

TEST(JpegDecode, GrayFilesGiveAGrayPaletteOfAtMost236Entries) {
  const Bytes file = testing::MakeJpeg(64, 64, testing::Gradient, {90, false, true});
  for (TJpegOutputDepth depth : {TJpegOutputDepth::odTrueColor, TJpegOutputDepth::odPalette}) {
    TJpegImage image;
    image.SetOutputDepth(depth);
    LoadBytes(image, file);
    EXPECT_TRUE(image.SharedData().IsGrayscale);
    image.SetPaletteModified(false);
    TBitmap* bitmap = image.GetDecoded();
    ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_TRUE(image.PaletteModified());
    const std::vector<TPaletteEntry> entries = GetPaletteEntries(bitmap->GetPalette(), 0, 256);
    ASSERT_GT(entries.size(), 1u);
    EXPECT_LE(entries.size(), 236u);
    for (const TPaletteEntry& e : entries) {
      EXPECT_EQ(e.Red, e.Green);
      EXPECT_EQ(e.Green, e.Blue);
    }
    EXPECT_LT(*DistinctIndexes(*bitmap).rbegin(), static_cast<int>(entries.size()));
    EXPECT_EQ(image.GetPalette(), bitmap->GetPalette());
  }
}

TEST(JpegDecode, PaletteOutputQuantizesColourFiles) {
  const Bytes file = testing::MakeJpeg(64, 64, testing::Gradient);
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(image, file);
  TBitmap* bitmap = image.GetDecoded();
  ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
  const std::vector<TPaletteEntry> entries = GetPaletteEntries(bitmap->GetPalette(), 0, 256);
  EXPECT_GT(entries.size(), 100u);
  EXPECT_LE(entries.size(), 236u);
  // The palette holds the picture's colours in the right order: the quantized picture is
  // close to the true-colour one.
  EXPECT_LT(MeanDifference(testing::DecodePlain(file), testing::PixelsBGR(*bitmap)), 8);
}

TEST(JpegDecode, ForcedTrueColourWidensThroughTheColourMap) {
  const Bytes file = testing::MakeJpeg(48, 40, testing::Gradient);
  TJpegImage palette_image;
  palette_image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(palette_image, file);
  const Bytes via_palette = testing::PixelsBGR(*palette_image.GetDecoded());

  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(image, file);
  TBitmap* bitmap = image.DecodeBitmap(nullptr, true);
  ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(testing::PixelsBGR(*bitmap), via_palette);

  // Gray files widen to their gray levels.
  const Bytes gray = testing::MakeJpeg(20, 20, testing::Gradient, {90, false, true});
  TJpegImage gray_palette, gray_wide;
  LoadBytes(gray_palette, gray);
  LoadBytes(gray_wide, gray);
  EXPECT_EQ(testing::PixelsBGR(*gray_wide.DecodeBitmap(nullptr, true)),
            testing::PixelsBGR(*gray_palette.GetDecoded()));
}

TEST(JpegDecode, GrayOutputOfAColourFile) {
  TJpegImage image;
  image.SetGrayOutput(true);
  LoadBytes(image, testing::MakeJpeg(16, 16, testing::Gradient));
  TBitmap* bitmap = image.GetDecoded();
  ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
  for (const TPaletteEntry& e : GetPaletteEntries(bitmap->GetPalette(), 0, 256))
    EXPECT_TRUE(e.Red == e.Green && e.Green == e.Blue);
}

// ---- CMYK ----

// One pixel of stored samples c, m, y, k decoded, as blue, green, red.
std::array<uint8_t, 3> DecodeCmykPixel(std::array<uint8_t, 4> samples, bool adobe, bool ycck,
                                       TJpegOutputDepth depth = TJpegOutputDepth::odTrueColor) {
  TJpegImage image;
  image.SetOutputDepth(depth);
  LoadBytes(image, testing::MakeCmykJpeg(
                       16, 16, [&](int, int) { return samples; }, adobe, ycck));
  TBitmap* bitmap = image.GetDecoded();
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf24bit);
  const uint8_t* p = bitmap->ScanLine(8) + 3 * 8;
  return {p[0], p[1], p[2]};
}

TEST(JpegDecodeCmyk, NoInkGives254InEveryKindOfFile) {
  const std::array<uint8_t, 3> no_ink = {254, 254, 254};
  // With the Adobe marker 255 means no ink, without it 0 does.
  EXPECT_EQ(DecodeCmykPixel({255, 255, 255, 255}, true, false), no_ink);
  EXPECT_EQ(DecodeCmykPixel({0, 0, 0, 0}, false, false), no_ink);
  EXPECT_EQ(DecodeCmykPixel({255, 255, 255, 255}, true, true), no_ink);
  // Palette output gives way to true colour for CMYK.
  EXPECT_EQ(DecodeCmykPixel({0, 0, 0, 0}, false, false, TJpegOutputDepth::odPalette), no_ink);
}

TEST(JpegDecodeCmyk, InkGoesThroughTheWeightedFormula) {
  // Full black alone: a light gray.
  EXPECT_EQ(DecodeCmykPixel({0, 0, 0, 255}, false, false), (std::array<uint8_t, 3>{207, 195, 183}));
  EXPECT_EQ(DecodeCmykPixel({255, 255, 255, 0}, true, false),
            (std::array<uint8_t, 3>{207, 195, 183}));
  // Full cyan alone, from a YCCK file (quality 100 keeps it within a step).
  const std::array<uint8_t, 3> cyan = DecodeCmykPixel({0, 255, 255, 255}, true, true);
  EXPECT_NEAR(cyan[0], 225, 2);
  EXPECT_NEAR(cyan[1], 195, 2);
  EXPECT_NEAR(cyan[2], 33, 2);
}

TEST(JpegDecodeCmyk, RawRowsComeBeforeTheConversion) {
  TJpegImage image;
  LoadBytes(image, testing::MakeCmykJpeg(
                       8, 4,
                       [](int, int) {
                         return std::array<uint8_t, 4>{255, 255, 255, 255};
                       },
                       true, false));
  int calls = 0;
  TJpegDecodeOptions options;
  options.OnRawRows = [&](TJpegImage& sender, uint8_t* buffer, int32_t rows, bool inverted) {
    ++calls;
    EXPECT_EQ(&sender, &image);
    EXPECT_EQ(rows, 1);
    EXPECT_TRUE(inverted);
    EXPECT_EQ(buffer[0], 255);
    std::fill(buffer, buffer + 8 * 4, 0);  // now full ink of every colour: black
  };
  TBitmap* bitmap = image.DecodeBitmap(&options, false);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(bitmap->GetPixel(3, 2), clBlack);
}

// ---- Hostile sizes ----

// The file with the frame size in its start-of-frame header replaced.
Bytes WithFrameSize(Bytes file, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 8 < file.size(); ++i)
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) {
      file[i + 5] = static_cast<uint8_t>(height >> 8);
      file[i + 6] = static_cast<uint8_t>(height);
      file[i + 7] = static_cast<uint8_t>(width >> 8);
      file[i + 8] = static_cast<uint8_t>(width);
      return file;
    }
  ADD_FAILURE() << "no frame header";
  return file;
}

TEST(JpegDecodeLimits, PicturesTooLargeForABitmapFailBeforeDecoding) {
  TJpegImage image;
  LoadBytes(image, WithFrameSize(testing::MakeJpeg(16, 16, testing::Gradient), 65000, 65000));
  EXPECT_EQ(image.Width(), 65000);
  EXPECT_THROW(image.GetDecoded(), EInvalidGraphic);
  EXPECT_EQ(image.DecodedBitmap()->Width(), 0);
}

TEST(JpegDecodeLimits, WholeImageBuffersBeyondTheLimitAreTheCodecsError) {
  // 18000 x 18000 fits a bitmap, but the coefficients of a progressive file without chroma
  // subsampling would take 2 GB.
  testing::JpegSettings settings;
  settings.progressive = true;
  settings.full_chroma = true;
  TJpegImage image;
  LoadBytes(image,
            WithFrameSize(testing::MakeJpeg(16, 16, testing::Gradient, settings), 18000, 18000));
  EXPECT_EQ(testing::JpegErrorOf([&] { image.GetDecoded(); }),
            testing::JpegErrorText(JERR_NO_BACKING_STORE));
}

TEST(JpegDecodeLimits, ThePaletteQuantizersWholePictureIsRefusedBeyondTheLimitToo) {
  // 20000 x 20000 fits an 8-bit bitmap, but the two-pass quantizer would keep the whole picture
  // in 24 bits (1.2 GB) to choose its colours.
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(image, WithFrameSize(testing::MakeJpeg(16, 16, testing::Gradient), 20000, 20000));
  EXPECT_EQ(testing::JpegErrorOf([&] { image.GetDecoded(); }),
            testing::JpegErrorText(JERR_NO_BACKING_STORE));
}

TEST(JpegDecodeLimits, WholeImageBuffersTakeAtMostTheirShareOfThePicture) {
  // Four full-resolution components of coefficients take 8 bytes per pixel: a progressive CMYK
  // file gets them up to a size where the share and the codec's working memory still hold them.
  auto progressive_cmyk = [](uint16_t size) {
    return JpegBuilder()
        .Adobe(0)
        .Tables()
        .Sof(0xC2, size, size, JpegBuilder::Cmyk())
        .Sos({1, 2, 3, 4}, 0, 0)
        .Eoi()
        .bytes();
  };
  TJpegImage small, large;
  LoadBytes(small, progressive_cmyk(1000));
  EXPECT_EQ(small.GetDecoded()->Width(), 1000);
  LoadBytes(large, progressive_cmyk(6000));
  EXPECT_EQ(testing::JpegErrorOf([&] { large.GetDecoded(); }),
            testing::JpegErrorText(JERR_NO_BACKING_STORE));
}

TEST(JpegDecodeLimits, TwoComponentFilesHaveNoColoursToShow) {
  // 16 x 16 in two full-resolution components: four MCUs of two blocks, two bits per block.
  const Bytes file = JpegBuilder()
                         .Tables()
                         .Sof(0xC0, 16, 16, {{1}, {2}})
                         .Sos({1, 2})
                         .Raw({0x00, 0x00})
                         .Eoi()
                         .bytes();
  for (TJpegOutputDepth depth : {TJpegOutputDepth::odTrueColor, TJpegOutputDepth::odPalette}) {
    TJpegImage image;
    image.SetOutputDepth(depth);
    LoadBytes(image, file);
    EXPECT_EQ(testing::JpegErrorOf([&] { image.GetDecoded(); }),
              testing::JpegErrorText(JERR_CONVERSION_NOTIMPL));
  }
}

// A 32 x 96 progressive picture (luma at 4 x 4): the DC scans, then scans of one chroma
// component's AC coefficients, each covering an eighteenth of the blocks. Every scan is complete.
Bytes ChromaScanFlood(int chroma_scans) {
  JpegBuilder jpeg;
  jpeg.Tables().Sof(0xC2, 32, 96, JpegBuilder::Ycc(4, 4));
  // Eighteen blocks do not fit an MCU: the DC scans take one component each, one bit a block.
  jpeg.Sos({1}, 0, 0).Raw(Bytes(6, 0x00));
  jpeg.Sos({2}, 0, 0).Raw({0x1F}).Sos({3}, 0, 0).Raw({0x1F});
  for (int i = 0; i < chroma_scans; ++i)
    jpeg.Sos({2}, 1, 63).Raw({0x1F});  // an end of block for each of the 3 blocks
  return jpeg.Eoi().bytes();
}

TEST(JpegDecodeLimits, FilesWithTooManyScansAreRefusedInEitherMode) {
  for (bool show_scans : {false, true}) {
    TJpegImage image;
    image.SetShowScans(show_scans);
    LoadBytes(image, ChromaScanFlood(kMaxScans - 3));
    EXPECT_EQ(image.GetDecoded()->Height(), 96);
    TJpegImage flooded;
    flooded.SetShowScans(show_scans);
    LoadBytes(flooded, ChromaScanFlood(kMaxScans - 2));  // with the DC scans, one too many
    EXPECT_EQ(testing::JpegErrorOf([&] { flooded.GetDecoded(); }),
              Format(jconsts::sTooManyScans, kMaxScans));
  }
}

TEST(JpegDecodeLimits, ScansMayCoverThePictureOnlySoOften) {
  // In a gray picture every scan covers every block.
  JpegBuilder jpeg;
  jpeg.Tables().Sof(0xC2, 8, 8, JpegBuilder::Gray()).Sos({1}, 0, 0).Raw({0x7F});
  for (int i = 0; i < kMaxScanCoverage; ++i)
    jpeg.Sos({1}, 1, 63).Raw({0x7F});
  TJpegImage image;
  LoadBytes(image, jpeg.Eoi().bytes());
  EXPECT_EQ(testing::JpegErrorOf([&] { image.GetDecoded(); }),
            Format(jconsts::sScansCoverTooMuch, kMaxScanCoverage));
}

TEST(JpegDecodeLimits, EveryCutOfAFileDecodesOrFailsWithACodecError) {
  testing::JpegSettings progressive;
  progressive.progressive = true;
  testing::JpegSettings restarts;
  restarts.restart_rows = 1;
  const Bytes files[] = {
      testing::MakeJpeg(24, 24, testing::Gradient, restarts),
      testing::MakeJpeg(24, 24, testing::Gradient, progressive),
      testing::MakeCmykJpeg(
          16, 16,
          [](int x, int y) {
            return std::array<uint8_t, 4>{uint8_t(x * 9), uint8_t(y * 9), 0, 0};
          },
          true, true),
  };
  for (const Bytes& file : files)
    for (size_t size = 0; size <= file.size(); ++size) {
      SCOPED_TRACE(size);
      TJpegImage image;
      try {
        LoadBytes(image, Bytes(file.begin(), file.begin() + static_cast<long>(size)));
        TBitmap* bitmap = image.GetDecoded();
        EXPECT_EQ(bitmap->Width(), image.SharedData().PixelWidth);
      } catch (const EJPEG&) {
        // a cut inside the headers
      }
    }
}

// ---- Rows the decode does not reach ----

// Whether every pixel of the rows from `first` to the bottom has the colour.
bool RowsFromAre(TBitmap& bitmap, int first, TColor color) {
  for (int y = first; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      if (bitmap.GetPixel(x, y) != color) return false;
  return true;
}

Bytes TopRowsBGR(TBitmap& bitmap, int rows) {
  const Bytes all = testing::PixelsBGR(bitmap);
  return Bytes(all.begin(), all.begin() + 3 * bitmap.Width() * rows);
}

TEST(JpegDecodeUndecodedRows, AFileCutInItsScanHasRowsOfTheBrushColourBelowTheCut) {
  const Bytes whole = testing::MakeJpeg(64, 64, testing::Gradient);
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
  TJpegImage plain;
  LoadBytes(plain, whole);
  TJpegImage image;
  LoadBytes(image, cut);
  TBitmap* bitmap = image.GetDecoded();
  EXPECT_EQ(TopRowsBGR(*bitmap, 8), TopRowsBGR(*plain.GetDecoded(), 8));
  EXPECT_TRUE(RowsFromAre(*bitmap, 48, clWhite));
  EXPECT_FALSE(RowsFromAre(*bitmap, 0, clWhite));

  TJpegImage on_red;
  LoadBytes(on_red, cut);
  TJpegDecodeOptions options;
  options.Background = clRed;
  EXPECT_TRUE(RowsFromAre(*on_red.DecodeBitmap(&options, false), 48, clRed));
}

TEST(JpegDecodeUndecodedRows, AStoppedDecodeLeavesTheRowsBelowWhite) {
  const Bytes file = testing::MakeJpeg(64, 64, testing::Gradient);
  TJpegImage plain;
  LoadBytes(plain, file);
  TJpegImage image;
  LoadBytes(image, file);
  TJpegDecodeOptions options;
  options.OnRowsReady = [](const TJpegRowsInfo& info, bool& stop) {
    stop = info.TargetBitmap != nullptr;  // at the first checkpoint with rows, after row 31
  };
  EXPECT_EQ(image.DecodeBitmap(&options, false), nullptr);
  TBitmap& bitmap = *image.DecodedBitmap();
  EXPECT_EQ(TopRowsBGR(bitmap, 32), TopRowsBGR(*plain.GetDecoded(), 32));
  EXPECT_TRUE(RowsFromAre(bitmap, 32, clWhite));
}

TEST(JpegDecodeUndecodedRows, AnEightBitDecodeStoppedAtAnyCheckpointLeavesTheRowsBelowWhite) {
  // Gray output and colour palette output: stopped before or after the bitmap has the codec's
  // palette, the rows the decode did not reach are white, and the rows it did are final.
  struct Case {
    const char* output;
    Bytes file;
  } cases[] = {
      {"gray", testing::MakeJpeg(64, 64, testing::Gradient, {90, false, true})},
      {"colour palette", testing::MakeJpeg(64, 64, testing::Gradient)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    TJpegImage plain;
    plain.SetOutputDepth(TJpegOutputDepth::odPalette);
    LoadBytes(plain, c.file);
    const Bytes whole = testing::PixelsBGR(*plain.GetDecoded());
    int checkpoints = 0;
    TJpegDecodeOptions options;
    options.OnRowsReady = [&](const TJpegRowsInfo&, bool&) { ++checkpoints; };
    {
      TJpegImage counted;
      counted.SetOutputDepth(TJpegOutputDepth::odPalette);
      LoadBytes(counted, c.file);
      ASSERT_NE(counted.DecodeBitmap(&options, false), nullptr);
    }
    for (int stop_at = 1; stop_at <= checkpoints; ++stop_at) {
      SCOPED_TRACE(stop_at);
      TJpegImage image;
      image.SetOutputDepth(TJpegOutputDepth::odPalette);
      LoadBytes(image, c.file);
      int seen = 0;
      options.OnRowsReady = [&](const TJpegRowsInfo&, bool& stop) { stop = ++seen == stop_at; };
      image.DecodeBitmap(&options, false);
      TBitmap& bitmap = *image.DecodedBitmap();
      if (bitmap.Height() == 0) continue;  // stopped before the bitmap was sized
      ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
      const Bytes pixels = testing::PixelsBGR(bitmap);
      const size_t row_bytes = 3 * 64;
      int first_white = 0;
      while (first_white < 64 && std::equal(pixels.begin() + first_white * row_bytes,
                                            pixels.begin() + (first_white + 1) * row_bytes,
                                            whole.begin() + first_white * row_bytes))
        ++first_white;
      EXPECT_TRUE(RowsFromAre(bitmap, first_white, clWhite)) << "from row " << first_white;
    }
  }
}

TEST(JpegDecodeUndecodedRows, ScansWithoutDataLeaveAllButTheirFirstRowsWhite) {
  // A large progressive frame whose scans have no data at all: the codec has nothing for the
  // picture below the first iMCU row, and does not make it up.
  JpegBuilder jpeg;
  jpeg.Tables().Sof(0xC2, 2048, 2048, JpegBuilder::Ycc(2, 2)).Sos({1, 2, 3}, 0, 0);
  for (int id : {1, 2, 3, 1})
    jpeg.Sos({id}, 1, 63);
  TJpegImage image;
  LoadBytes(image, jpeg.Eoi().bytes());
  TBitmap* bitmap = image.GetDecoded();
  EXPECT_EQ(bitmap->GetPixel(0, 15), RGB(128, 128, 128));  // blocks without data: mid-gray
  EXPECT_TRUE(RowsFromAre(*bitmap, 16, clWhite));
}

// ---- Options ----

TEST(JpegDecodeOptions, MarginsTakeTheBackgroundColour) {
  // In palette output too, where the palette the margins are drawn in comes later.
  for (TJpegOutputDepth depth : {TJpegOutputDepth::odTrueColor, TJpegOutputDepth::odPalette}) {
    SCOPED_TRACE(static_cast<int>(depth));
    TJpegImage image;
    image.SetOutputDepth(depth);
    LoadBytes(image, testing::MakeJpeg(10, 10, [](int, int) { return testing::Rgb{0, 0, 255}; }));
    TJpegDecodeOptions options;
    options.MarginLeft = options.MarginRight = options.MarginTop = options.MarginBottom = 2;
    options.Background = clRed;
    TBitmap* bitmap = image.DecodeBitmap(&options, false);
    ASSERT_EQ(bitmap->Width(), 14);
    ASSERT_EQ(bitmap->Height(), 14);
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 14; ++x) {
        const bool margin = x < 2 || y < 2 || x >= 12 || y >= 12;
        const TColor c = bitmap->GetPixel(x, y);
        if (margin)
          EXPECT_EQ(c, clRed) << x << "," << y;
        else
          EXPECT_GT(GetBValue(c), 240) << x << "," << y;
      }
  }
}

TEST(JpegDecodeOptions, NegativeMarginsAreRefused) {
  TJpegImage image;
  LoadBytes(image, testing::MakeJpeg(10, 10, testing::Gradient));
  TJpegDecodeOptions options;
  options.MarginLeft = -1;
  EXPECT_THROW(image.DecodeBitmap(&options, false), EInvalidGraphicOperation);
}

TEST(JpegDecodeOptions, ReloadDecodesAgain) {
  TJpegImage image;
  LoadBytes(image, testing::MakeJpeg(10, 10, testing::Gradient));
  TBitmap* first = image.GetDecoded();
  TJpegDecodeOptions options;
  EXPECT_EQ(image.DecodeBitmap(&options, false), first);
  options.Reload = true;
  options.MarginTop = 1;
  TBitmap* second = image.DecodeBitmap(&options, false);
  EXPECT_EQ(second->Height(), 11);
}

TEST(JpegDecodeOptions, RowsReadyReportsEvery32RowsAndTheLast) {
  TJpegImage image;
  LoadBytes(image, testing::MakeJpeg(8, 70, testing::Gradient));
  std::vector<TJpegRowsInfo> with_rows;
  int checkpoints = 0;
  TJpegDecodeOptions options;
  options.OnRowsReady = [&](const TJpegRowsInfo& info, bool& stop) {
    EXPECT_FALSE(stop);
    EXPECT_EQ(info.Sender, &image);
    ++checkpoints;
    if (info.TargetBitmap) {
      with_rows.push_back(info);
    } else {
      EXPECT_EQ(info.FirstNewRow, 0);
      EXPECT_EQ(info.LastNewRow, 0);
    }
  };
  TBitmap* bitmap = image.DecodeBitmap(&options, false);
  ASSERT_NE(bitmap, nullptr);
  ASSERT_EQ(with_rows.size(), 3u);
  EXPECT_EQ(with_rows[0].FirstNewRow, 0);
  EXPECT_EQ(with_rows[0].LastNewRow, 31);
  EXPECT_EQ(with_rows[1].FirstNewRow, 32);
  EXPECT_EQ(with_rows[1].LastNewRow, 63);
  EXPECT_EQ(with_rows[2].FirstNewRow, 64);
  EXPECT_EQ(with_rows[2].LastNewRow, 69);
  EXPECT_EQ(with_rows[2].CurrentRow, 69);
  EXPECT_EQ(with_rows[2].TargetBitmap, bitmap);
  // Six on the way to the first row (before and after set-up, after the palette, after sizing,
  // before the palette from the codec, before the rows), one per row, one before finishing.
  EXPECT_EQ(checkpoints, 6 + 70 + 1);
}

TEST(JpegDecodeOptions, StoppingAtACheckpointReturnsNone) {
  TJpegImage image;
  LoadBytes(image, testing::MakeJpeg(8, 70, testing::Gradient));
  TJpegDecodeOptions options;
  options.OnRowsReady = [&](const TJpegRowsInfo& info, bool& stop) {
    stop = info.TargetBitmap != nullptr;  // at the first checkpoint with rows
  };
  EXPECT_EQ(image.DecodeBitmap(&options, false), nullptr);
  // The bitmap stays in the image, with its first 32 rows.
  ASSERT_NE(image.DecodedBitmap(), nullptr);
  EXPECT_EQ(image.GetDecoded(), image.DecodedBitmap());

  // Stopping before anything happens.
  TJpegImage other;
  LoadBytes(other, testing::MakeJpeg(8, 8, testing::Gradient));
  options.OnRowsReady = [](const TJpegRowsInfo&, bool& stop) { stop = true; };
  EXPECT_EQ(other.DecodeBitmap(&options, false), nullptr);
}

// ---- Progressive display ----

TEST(JpegDecodeProgressive, ShowingTheScansEndsWithTheFinalPicture) {
  const Bytes file = testing::MakeJpeg(64, 48, testing::Gradient, {90, true});
  TJpegImage plain, shown;
  LoadBytes(plain, file);
  LoadBytes(shown, file);
  shown.SetShowScans(true);
  int passes_seen = 0;
  int last_row = -1;
  TJpegDecodeOptions options;
  options.OnRowsReady = [&](const TJpegRowsInfo& info, bool&) {
    if (info.TargetBitmap && info.CurrentRow < last_row) ++passes_seen;
    if (info.TargetBitmap) last_row = info.CurrentRow;
  };
  TBitmap* bitmap = shown.DecodeBitmap(&options, false);
  EXPECT_GE(passes_seen, 3);  // every scan drawn over the previous one
  EXPECT_EQ(testing::PixelsBGR(*bitmap), testing::PixelsBGR(*plain.GetDecoded()));
}

TEST(JpegDecodeProgressive, ShowingTheScansDrawsOnlyTheFirstSixteen) {
  const Bytes file = ChromaScanFlood(40);
  TJpegImage plain, shown;
  LoadBytes(plain, file);
  LoadBytes(shown, file);
  shown.SetShowScans(true);
  int passes = 0;
  TJpegDecodeOptions options;
  options.OnRowsReady = [&](const TJpegRowsInfo& info, bool&) {
    passes += info.TargetBitmap && info.CurrentRow == 95;
  };
  TBitmap* bitmap = shown.DecodeBitmap(&options, false);
  EXPECT_EQ(passes, 16 + 1);  // and the final picture
  EXPECT_EQ(testing::PixelsBGR(*bitmap), testing::PixelsBGR(*plain.GetDecoded()));
}

TEST(JpegDecodeProgressive, ShowingTheScansWithPaletteOutput) {
  const Bytes file = testing::MakeJpeg(64, 48, testing::Gradient, {90, true});
  TJpegImage image;
  LoadBytes(image, file);
  image.SetShowScans(true);
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  TBitmap* bitmap = image.GetDecoded();
  ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
  const size_t colours = GetPaletteEntries(bitmap->GetPalette(), 0, 256).size();
  EXPECT_GT(colours, 100u);
  EXPECT_LE(colours, 236u);
  EXPECT_LT(*DistinctIndexes(*bitmap).rbegin(), static_cast<int>(colours));
  // The last scan shown is the whole picture, in the palette's colours.
  EXPECT_LT(MeanDifference(testing::DecodePlain(file), testing::PixelsBGR(*bitmap)), 8);
}

TEST(JpegDecodeFast, FastestSpeedStillDecodes) {
  const Bytes file = testing::MakeJpeg(32, 32, testing::Gradient);
  TJpegImage image;
  image.SetDecodeSpeed(TJpegDecodeSpeed::dsFastest);
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(image, file);
  TBitmap* bitmap = image.GetDecoded();
  EXPECT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(bitmap->Width(), 32);
}

// ---- Palettes from outside ----

TEST(JpegDecodePalette, AHeldPaletteSteersPaletteOutput) {
  const testing::RgbPattern halves = [](int x, int) {
    return x < 8 ? testing::Rgb{250, 10, 10} : testing::Rgb{10, 10, 250};
  };
  for (bool progressive_shown : {false, true}) {
    SCOPED_TRACE(progressive_shown ? "progressive, scan by scan" : "baseline");
    TJpegImage image;
    image.SetOutputDepth(TJpegOutputDepth::odPalette);
    image.SetShowScans(progressive_shown);
    LoadBytes(image, testing::MakeJpeg(16, 16, halves, {90, progressive_shown}));
    const HPalette palette = CreatePalette({{255, 0, 0, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}});
    image.SetPalette(palette);
    EXPECT_EQ(image.HeldPalette(), palette);
    TBitmap* bitmap = image.GetDecoded();
    ASSERT_EQ(bitmap->PixelFormat(), TPixelFormat::pf8bit);
    EXPECT_NE(bitmap->GetPalette(), palette);  // a copy
    EXPECT_EQ(GetPaletteEntries(bitmap->GetPalette(), 0, 256).size(), 3u);
    EXPECT_EQ(bitmap->GetPixel(2, 5), RGB(255, 0, 0));
    EXPECT_EQ(bitmap->GetPixel(13, 5), RGB(0, 0, 255));
    EXPECT_EQ(image.HeldPalette(), palette);  // still held
  }
}

TEST(JpegDecodePalette, GrayOutputMakesItsOwnLevelsDespiteAHeldPalette) {
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(image, testing::MakeJpeg(16, 16, testing::Gradient, {90, false, true}));
  const HPalette palette = CreatePalette({{255, 0, 0, 0}, {0, 0, 255, 0}});
  image.SetPalette(palette);
  TBitmap* bitmap = image.GetDecoded();
  const std::vector<TPaletteEntry> entries = GetPaletteEntries(bitmap->GetPalette(), 0, 256);
  ASSERT_GT(entries.size(), 2u);
  for (const TPaletteEntry& e : entries)
    EXPECT_TRUE(e.Red == e.Green && e.Green == e.Blue);
  EXPECT_EQ(image.HeldPalette(), palette);
}

TEST(JpegDecodePalette, SettingAnotherPaletteDropsTheBitmap) {
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odPalette);
  LoadBytes(image, testing::MakeJpeg(16, 16, testing::Gradient));
  image.GetDecoded();
  int changes = 0;
  image.OnChange = [&](TGraphic&) { ++changes; };
  image.SetPalette(CreatePalette({{1, 2, 3, 0}}));
  EXPECT_EQ(image.DecodedBitmap(), nullptr);
  EXPECT_EQ(changes, 1);
  // A bitmap that is the image's only picture is kept.
  TBitmap source;
  source.SetPixelFormat(TPixelFormat::pf24bit);
  source.SetSize(2, 2);
  TJpegImage only_bitmap;
  only_bitmap.Assign(source);
  only_bitmap.SetPalette(CreatePalette({{1, 2, 3, 0}}));
  EXPECT_NE(only_bitmap.DecodedBitmap(), nullptr);
}

TEST(JpegDecodePalette, TrueColourDecodingDeletesAHeldPalette) {
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odTrueColor);
  LoadBytes(image, testing::MakeJpeg(8, 8, testing::Gradient));
  image.SetPalette(CreatePalette({{1, 2, 3, 0}}));
  image.GetDecoded();
  EXPECT_EQ(image.HeldPalette(), 0u);
}

}  // namespace
}  // namespace vestrel
