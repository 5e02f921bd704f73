#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "support/peer_files.h"

namespace vestrel {
namespace {

// Builds small bitmap files field by field.
class BmpWriter {
 public:
  BmpWriter& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  BmpWriter& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
  BmpWriter& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  BmpWriter& Bytes(std::initializer_list<uint8_t> list) {
    bytes.insert(bytes.end(), list);
    return *this;
  }
  // File header and a 40-byte info header; the pixel offset is patched by Finish.
  BmpWriter& Headers(int32_t width, int32_t height, int bits, uint32_t compression,
                     uint32_t colors_used = 0) {
    U8('B').U8('M').U32(0).U32(0).U32(0);
    U32(40).U32(static_cast<uint32_t>(width)).U32(static_cast<uint32_t>(height)).U16(1).U16(bits);
    return U32(compression).U32(0).U32(2835).U32(2835).U32(colors_used).U32(0);
  }
  BmpWriter& Color(uint8_t r, uint8_t g, uint8_t b) { return U8(b).U8(g).U8(r).U8(0); }
  BmpWriter& PixelsStartHere() {
    const uint32_t at = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i)
      bytes[10 + i] = static_cast<uint8_t>(at >> (8 * i));
    return *this;
  }

  std::vector<uint8_t> bytes;
};

std::vector<TColor> Pixels(TBitmap& bitmap) {
  std::vector<TColor> pixels;
  for (int32_t y = 0; y < bitmap.Height(); ++y)
    for (int32_t x = 0; x < bitmap.Width(); ++x)
      pixels.push_back(bitmap.GetPixel(x, y));
  return pixels;
}

void Load(TBitmap& bitmap, const std::vector<uint8_t>& file) {
  TReadOnlyMemoryStream stream(file.data(), static_cast<int64_t>(file.size()));
  bitmap.LoadFromStream(stream);
}

constexpr TColor R = RGB(255, 0, 0), G = RGB(0, 255, 0), B = RGB(0, 0, 255), W = clWhite,
                 K = clBlack;

TEST(BmpReader, IndexedRowsBottomUpAndTopDown) {
  BmpWriter bottom_up;
  bottom_up.Headers(3, 2, 4, 0, 3).Color(255, 0, 0).Color(0, 255, 0).Color(0, 0, 255);
  bottom_up.PixelsStartHere().Bytes({0x01, 0x20, 0, 0}).Bytes({0x22, 0x10, 0, 0});
  TBitmap bitmap;
  Load(bitmap, bottom_up.bytes);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf4bit);
  EXPECT_EQ(Pixels(bitmap), (std::vector<TColor>{B, B, G, R, G, B}));

  BmpWriter top_down;
  top_down.Headers(2, -2, 1, 0).Color(0, 0, 0).Color(255, 255, 255);
  top_down.PixelsStartHere().Bytes({0x80, 0, 0, 0}).Bytes({0x40, 0, 0, 0});
  Load(bitmap, top_down.bytes);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(Pixels(bitmap), (std::vector<TColor>{W, K, K, W}));
}

TEST(BmpReader, TrueColourAndBitFields) {
  BmpWriter rgb24;
  rgb24.Headers(1, 1, 24, 0).PixelsStartHere().Bytes({1, 2, 3, 0});
  TBitmap bitmap;
  Load(bitmap, rgb24.bytes);
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(3, 2, 1));

  BmpWriter rgb565;  // masks after a plain info header
  rgb565.Headers(2, 1, 16, 3).U32(0xF800).U32(0x07E0).U32(0x001F);
  rgb565.PixelsStartHere().U16(0xFFFF).U16(0x8410);
  Load(bitmap, rgb565.bytes);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.GetPixel(0, 0), W);
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(132, 130, 132));

  BmpWriter rgb32;  // implicit 8-8-8 with an unused top byte
  rgb32.Headers(1, 1, 32, 0).PixelsStartHere().Bytes({10, 20, 30, 99});
  Load(bitmap, rgb32.bytes);
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(30, 20, 10));
}

TEST(BmpReader, Os2CoreHeaderWithThreeBytePalette) {
  BmpWriter os2;
  os2.U8('B').U8('M').U32(0).U32(0).U32(0);
  os2.U32(12).U16(2).U16(1).U16(1).U16(8).Bytes({0, 0, 255, 255, 0, 0});  // two entries
  for (int i = 2; i < 256; ++i)
    os2.Bytes({0, 0, 0});
  os2.PixelsStartHere().Bytes({1, 0, 0, 0});
  TBitmap bitmap;
  Load(bitmap, os2.bytes);
  EXPECT_EQ(Pixels(bitmap), (std::vector<TColor>{B, R}));
}

TEST(BmpReader, RunLengthEscapesAndClipping) {
  BmpWriter rle8;
  rle8.Headers(4, 3, 8, 1, 2).Color(0, 0, 0).Color(255, 0, 0);
  rle8.PixelsStartHere();
  rle8.Bytes({3, 1, 0, 0});        // bottom row: three reds, end of line
  rle8.Bytes({0, 2, 1, 0});        // delta: one right, same row
  rle8.Bytes({0, 3, 1, 0, 1, 0});  // absolute run of three, padded
  rle8.Bytes({0, 0});
  rle8.Bytes({9, 1});  // top row: runs past the edge, clipped
  rle8.Bytes({0, 1});
  TBitmap bitmap;
  Load(bitmap, rle8.bytes);
  EXPECT_EQ(Pixels(bitmap), (std::vector<TColor>{R, R, R, R,  //
                                                 K, R, K, R,  //
                                                 R, R, R, K}));

  BmpWriter rle4;
  rle4.Headers(5, 1, 4, 2, 2).Color(0, 0, 0).Color(0, 255, 0);
  rle4.PixelsStartHere().Bytes({3, 0x10, 0, 3, 0x01, 0x00, 0, 1});  // run, absolute run, end
  Load(bitmap, rle4.bytes);
  EXPECT_EQ(Pixels(bitmap), (std::vector<TColor>{G, K, G, K, G}));
}

TEST(BmpReader, MalformedFilesFailCleanlyAndLeaveTheBitmapAlone) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back(
      {"not BM", BmpWriter().Bytes({'B', 'N', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).bytes});
  {
    BmpWriter w;
    w.Headers(2, 2, 24, 0).PixelsStartHere().Bytes({1, 2, 3});
    cases.push_back({"pixels cut short", w.bytes});
  }
  {
    BmpWriter w;
    w.Headers(1, 1, 24, 0);
    w.bytes[14] = 30;  // header size between the known ones
    cases.push_back({"odd header size", w.bytes});
  }
  for (auto [width, height] : {std::pair{0, 1}, {-3, 1}, {1, 0}, {1, INT32_MIN}}) {
    BmpWriter w;
    w.Headers(width, height, 24, 0).PixelsStartHere().Bytes({0, 0, 0, 0});
    cases.push_back({"bad dimensions", w.bytes});
  }
  {
    BmpWriter w;
    w.Headers(1, 1, 7, 0).PixelsStartHere().Bytes({0, 0, 0, 0});
    cases.push_back({"7 bits per pixel", w.bytes});
  }
  {
    BmpWriter w;
    w.Headers(1, -1, 8, 1).PixelsStartHere().Bytes({0, 1});
    cases.push_back({"top-down RLE", w.bytes});
  }
  {
    BmpWriter w;  // 60000 x 60000 claimed by four bytes of run-length data
    w.Headers(60000, 60000, 8, 1).PixelsStartHere().Bytes({0, 0, 0, 1});
    cases.push_back({"huge RLE picture", w.bytes});
  }
  {
    BmpWriter w;
    w.Headers(40000, 40000, 24, 0).PixelsStartHere().Bytes({0, 0, 0, 0});
    cases.push_back({"huge picture, no data", w.bytes});
  }
  {
    BmpWriter w;
    w.Headers(1, 1, 8, 0, 256).Color(1, 2, 3);
    cases.push_back({"palette cut short", w.bytes});
  }
  {
    BmpWriter w;  // row size times height passes 2^63
    w.Headers(0x7FFFFFFF, 0x7FFFFFFF, 32, 0).PixelsStartHere().Bytes({0, 0, 0, 0});
    cases.push_back({"huge row times huge height", w.bytes});
  }
  {
    BmpWriter w;  // more than 16 megapixels, of which the runs fill only the first row
    w.Headers(5000, 5000, 8, 1).PixelsStartHere();
    for (int k = 0; k < 20; ++k)
      w.Bytes({250, 1});
    for (int y = 0; y < 5000; ++y)
      w.Bytes({255, 1, 0, 0});
    cases.push_back({"run-length data filling too little", w.bytes});
  }

  for (const Case& c : cases) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap.SetSize(2, 1);
    bitmap.SetPixel(1, 0, R);
    EXPECT_THROW(Load(bitmap, c.file), EInvalidGraphic) << c.name;
    EXPECT_EQ(bitmap.Width(), 2) << c.name;
    EXPECT_EQ(bitmap.GetPixel(1, 0), R) << c.name;
  }
}

// Peer files against another reader's decode: every file it reads, this reader must read the
// same way, and every file it refuses, this reader must refuse cleanly. A few files are known to
// differ on purpose.
const std::map<std::string, std::string> kKnownDifferences = {
    {"pil-bmps-q-pal8os2v2.bmp",
     "OS/2 2.x header with four-byte palette entries: the other reader takes three-byte entries; "
     "this reader's picture equals pil-bmps-g-pal8.bmp, as intended"},
    {"nsbmp-mantis-2446.bmp", "malformed run-length data: readers recover differently"},
    {"pil-bmps-b-badrle.bmp", "malformed run-length data: readers recover differently"},
};

bool ReferenceDecode(const std::string& path, std::vector<uint8_t>& bgr) {
  const std::string command = "convert '" + path + "' -depth 8 bgr:- 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return false;
  bgr.clear();
  uint8_t chunk[65536];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0)
    bgr.insert(bgr.end(), chunk, chunk + n);
  return pclose(pipe) == 0 && !bgr.empty();
}

TEST(BmpReader, PeerFilesAgreeWithAnotherReader) {
  if (testing::PeersDir().empty()) GTEST_SKIP() << "peer test data not found at " VESTREL_PEERS_DIR;
  if (std::system("convert -version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "ImageMagick's convert is not installed";
  for (const std::string& name : testing::PeerFiles("bmp")) {
    const std::string path = testing::PeersDir() + "/bmp/" + name;
    std::vector<uint8_t> file, expected;
    ASSERT_TRUE(testing::ReadFile(path, file));
    const bool reference_reads = ReferenceDecode(path, expected);
    TBitmap bitmap;
    try {
      Load(bitmap, file);
    } catch (const EInvalidGraphic& e) {
      EXPECT_FALSE(reference_reads) << name << ": refused (" << e.what() << ") but readable";
      continue;
    }
    EXPECT_TRUE(reference_reads) << name << ": decoded but the other reader refuses it";
    if (!reference_reads || kKnownDifferences.count(name)) continue;
    std::vector<uint8_t> actual;
    for (TColor c : Pixels(bitmap))
      actual.insert(actual.end(), {GetBValue(c), GetGValue(c), GetRValue(c)});
    EXPECT_TRUE(actual == expected) << name << ": pixels differ";
  }
}

}  // namespace
}  // namespace vestrel
