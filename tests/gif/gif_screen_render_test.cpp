#include "gif/GifScreenRender.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif/QxGifImg.h"
#include "gif_builder.h"
#include "gif_fixtures.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::GifBuilder;
using testing::kColors;

// A colour no picture here shows: what a bitmap held before it was rendered into.
constexpr TColor kStaleColor = RGB(1, 2, 3);

// The screen's pixels as letters: R, G, B and K for the table's red, green, blue and black,
// W for white, one string per row.
std::vector<std::string> ScreenLetters(TBitmap& bitmap) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.GetPixel(x, y);
      row += c == testing::kRed     ? 'R'
             : c == testing::kGreen ? 'G'
             : c == testing::kBlue  ? 'B'
             : c == clBlack         ? 'K'
             : c == clWhite         ? 'W'
                                    : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Renders bytes; answers the error's message, or "" on success.
std::string RenderToScreen(const Bytes& bytes, TBitmap& bitmap) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  try {
    RenderFirstFrameOnScreen(stream, bitmap);
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

// The screen as it is made by filling it white first and drawing the frame over it: the
// picture the screen rendering must give, on every path.
std::string RenderOverWhite(const Bytes& bytes, TBitmap& bitmap) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  try {
    TGIFImage image;
    image.LoadFromStream(stream);
    if (image.FrameIndex() < 0 && image.Data().ParseFailure())
      std::rethrow_exception(image.Data().ParseFailure());
    const TPoint size = image.GetFrameSize();
    const TGIFFrame& frame = image.Data().Frame(image.FrameIndex());
    const int32_t width = std::max(image.GetWidth(), frame.Position.X + size.X);
    const int32_t height = std::max(image.GetHeight(), frame.Position.Y + size.Y);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas().Brush.Color = clWhite;
    bitmap.Canvas().FillRect(Rect(0, 0, width, height));
    image.DrawFrame(bitmap);
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

// A graphic control extension with a disposal method (0 to 3).
Bytes ControlWithDisposal(int disposal, int transparent_index, bool transparent) {
  return {0x21,
          0xF9,
          4,
          static_cast<uint8_t>(disposal << 2 | (transparent ? 1 : 0)),
          5,
          0,
          static_cast<uint8_t>(transparent_index),
          0};
}

struct ScreenCase {
  const char* name;
  Bytes file;
  std::vector<std::string> screen;
};

std::vector<ScreenCase> ScreenCases() {
  std::vector<ScreenCase> cases = {
      {"a frame inside the screen, white on all four sides",
       GifBuilder(5, 4, kColors).Image(1, 1, 2, 2, {0, 1, 2, 3}).Finish(),
       {"WWWWW", "WRGWW", "WBKWW", "WWWWW"}},
      {"a frame reaching past the screen grows it",
       GifBuilder(2, 1, kColors).Image(1, 1, 2, 1, {2, 2}).Finish(),
       {"WWW", "WBB"}},
      {"a transparent frame shows white through",
       GifBuilder(3, 2, kColors)
           .ControlExtension(0, 1, true)
           .Image(0, 0, 3, 2, {0, 1, 2, 1, 1, 3})
           .Finish(),
       {"RWB", "WWK"}},
      {"a transparent index beyond the table",
       GifBuilder(2, 1, kColors).ControlExtension(0, 9, true).Image(0, 0, 2, 1, {0, 2}).Finish(),
       {"RB"}},
      {"an interlaced frame: rows 0, 4, 2, 1, 3 in the file",
       GifBuilder(1, 5, kColors).Image(0, 0, 1, 5, {0, 1, 2, 3, 0}, 2, true).Finish(),
       {"R", "K", "B", "R", "G"}},
      {"an interlaced transparent frame inside the screen",
       GifBuilder(3, 5, kColors)
           .ControlExtension(0, 3, true)
           .Image(1, 1, 1, 3, {0, 1, 3}, 2, true)
           .Finish(),
       {"WWW", "WRW", "WWW", "WGW", "WWW"}},
      {"an end code before the last pixel leaves the rest white",
       GifBuilder(3, 3, kColors)
           .ImageWithCodes(0, 1, 3, 2, testing::LzwEncode({2, 2, 0, 1}, 2), 2)
           .Finish(),
       {"WWW", "BBR", "GWW"}},
      {"an end code early in an interlaced frame",
       GifBuilder(2, 5, kColors)
           .ImageWithCodes(0, 0, 2, 5, testing::LzwEncode({0, 0, 1, 1, 2}, 2), 2, true)
           .Finish(),
       {"RR", "WW", "BW", "WW", "GG"}},
  };
  // The first frame is drawn alone: no disposal method changes it, nor the frames after it.
  for (int disposal = 0; disposal < 4; ++disposal)
    cases.push_back({"disposal method",
                     GifBuilder(3, 2, kColors)
                         .Raw(ControlWithDisposal(disposal, 1, true))
                         .Image(1, 0, 2, 2, {0, 1, 2, 1})
                         .Raw(ControlWithDisposal(disposal, 0, false))
                         .Image(0, 0, 3, 2, Bytes(6, 3))
                         .Finish(),
                     {"WRW", "WBW"}});
  return cases;
}

TEST(RenderFirstFrameOnScreen, WritesEveryPixelWhateverTheBitmapHeldBefore) {
  for (const ScreenCase& c : ScreenCases()) {
    SCOPED_TRACE(c.name);
    // A new bitmap; one of the final size holding other pixels; one sharing its pixels with
    // another bitmap, which must keep them.
    TBitmap fresh;
    ASSERT_EQ(RenderToScreen(c.file, fresh), "");
    EXPECT_EQ(ScreenLetters(fresh), c.screen);

    TBitmap reused;
    reused.SetPixelFormat(TPixelFormat::pf24bit);
    reused.SetSize(fresh.Width(), fresh.Height());
    reused.Canvas().Brush.Color = kStaleColor;
    reused.Canvas().FillRect(Rect(0, 0, fresh.Width(), fresh.Height()));
    TBitmap sharer;
    sharer.Assign(reused);
    ASSERT_EQ(RenderToScreen(c.file, reused), "");
    EXPECT_EQ(ScreenLetters(reused), c.screen);
    EXPECT_EQ(sharer.GetPixel(0, 0), kStaleColor);
  }
}

TEST(RenderFirstFrameOnScreen, GivesEachIndexItsColourInWideFramesOfFewColours) {
  // Frames of 16 and of 32 colours with runs and single pixels, at every alignment of their
  // rows, small and far larger than a processor's caches.
  std::vector<uint32_t> palette;
  for (uint32_t i = 0; i < 32; ++i)
    palette.push_back(i * 0x050B11 ^ 0x801020);
  const struct {
    int colours, width, height, left;
  } cases[] = {{16, 61, 3, 0}, {16, 61, 3, 1}, {16, 61, 3, 2},      {16, 61, 3, 3},
               {16, 17, 2, 5}, {32, 61, 3, 1}, {16, 1203, 1200, 1}, {16, 1200, 1200, 0}};
  uint32_t state = 1;
  for (const auto& c : cases) {
    const int bits = c.colours == 16 ? 4 : 5;
    Bytes indices(static_cast<size_t>(c.width) * c.height);
    for (size_t i = 0; i < indices.size(); ++i) {
      state = state * 1664525u + 1013904223u;
      // Runs of one colour and stretches of single pixels.
      indices[i] = i % 40 < 20 ? static_cast<uint8_t>(i / 40 % c.colours)
                               : static_cast<uint8_t>((state >> 16) % c.colours);
    }
    const std::vector<uint32_t> colours(palette.begin(), palette.begin() + c.colours);
    const Bytes file =
        GifBuilder(1, 1, colours)
            .ImageWithCodes(c.left, 1, c.width, c.height, testing::LzwEncode(indices, bits), bits)
            .Finish();
    TBitmap bitmap;
    ASSERT_EQ(RenderToScreen(file, bitmap), "");
    ASSERT_EQ(bitmap.Width(), c.left + c.width);
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        const uint32_t rgb = colours[indices[static_cast<size_t>(y) * c.width + x]];
        const TColor expected = RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
        wrong += bitmap.GetPixel(c.left + x, y + 1) != expected;
      }
    EXPECT_EQ(wrong, 0) << c.colours << " colours, " << c.width << " x " << c.height << " at "
                        << c.left;
    EXPECT_EQ(bitmap.GetPixel(c.left + c.width - 1, 0), clWhite);
  }
}

TEST(RenderFirstFrameOnScreen, LeavesAFrameThatCannotBeDecodedWhite) {
  const struct {
    Bytes file;
    const char* error;
  } cases[] = {
      {GifBuilder(3, 2, kColors).ImageWithCodes(1, 0, 2, 2, {0x44, 0x01}, 1).Finish(),
       "Invalid LZW Code Size: 1"},
      {GifBuilder(3, 2).Image(1, 0, 2, 2, {0, 1, 2, 1}).Finish(), "No color table"},
  };
  for (const auto& c : cases) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(3, 2);
    bitmap.Canvas().Brush.Color = kStaleColor;
    bitmap.Canvas().FillRect(Rect(0, 0, 3, 2));
    EXPECT_EQ(RenderToScreen(c.file, bitmap), c.error);
    EXPECT_EQ(ScreenLetters(bitmap), (std::vector<std::string>{"WWW", "WWW"})) << c.error;
  }
}

TEST(RenderFirstFrameOnScreen, GivesDamagedRastersThePixelsOfAWhiteFilledScreen) {
  // A transparent interlaced frame inside its screen, its raster cut at every byte or with one
  // byte flipped: decoding ends early, without its end code, inside a code or at a bad code,
  // and what was decoded before an error stays, on white.
  Bytes indices;
  for (int i = 0; i < 7 * 9; ++i)
    indices.push_back(static_cast<uint8_t>(i * 7 % 5 % 4));
  const Bytes codes = testing::LzwEncode(indices, 2);
  std::vector<Bytes> rasters;
  for (size_t length = 0; length <= codes.size(); ++length)
    rasters.emplace_back(codes.begin(), codes.begin() + static_cast<long>(length));
  for (size_t i = 0; i < codes.size(); ++i) {
    rasters.push_back(codes);
    rasters.back()[i] ^= 0xA5;
  }
  for (const bool interlaced : {false, true})
    for (size_t k = 0; k < rasters.size(); ++k) {
      const Bytes file = GifBuilder(10, 12, kColors)
                             .Raw(ControlWithDisposal(2, 2, true))
                             .ImageWithCodes(2, 1, 7, 9, rasters[k], 2, interlaced)
                             .Finish();
      TBitmap expected, rendered;
      rendered.SetPixelFormat(TPixelFormat::pf24bit);
      rendered.SetSize(10, 12);
      rendered.Canvas().Brush.Color = kStaleColor;
      rendered.Canvas().FillRect(Rect(0, 0, 10, 12));
      const std::string error = RenderOverWhite(file, expected);
      ASSERT_EQ(expected.Width(), 10);
      EXPECT_EQ(RenderToScreen(file, rendered), error) << interlaced << " " << k;
      EXPECT_EQ(ScreenLetters(rendered), ScreenLetters(expected)) << interlaced << " " << k;
    }
}

}  // namespace
}  // namespace vestrel
