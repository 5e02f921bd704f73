// The PNG file structure: signature, header checks, CRCs, palette, the chunk walk and the
// gathering of the image data.
#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <string>

#include "imaging/png_builder.h"
#include "imaging/uCrc32.h"
#include "imaging/uPng.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::IhdrFields;
using testing::PngBuilder;

// A stream over a copy of bytes that reports its destruction.
class TrackedStream : public TMemoryStream {
 public:
  TrackedStream(const Bytes& bytes, bool* destroyed) : destroyed_(destroyed) {
    WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    SetPosition(0);
  }
  ~TrackedStream() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

// Opens bytes and converts them; returns the exception's message, or "" on success.
std::string Decode(const Bytes& bytes, TBitmap* bitmap = nullptr) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  TBitmap local;
  try {
    TPngFile png;
    png.OpenStream(stream);
    png.ConvertToBitmap(bitmap ? *bitmap : local);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

std::string Open(const Bytes& bytes) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  try {
    TPngFile png;
    png.OpenStream(stream);
  } catch (const Exception& e) {
    return e.Message();
  }
  return "";
}

// A 2 x 1 RGB image: red, blue.
const Bytes kRgbRow = Bytes("\0\xff\0\0\0\0\xff", 7);
IhdrFields Rgb2x1() {
  IhdrFields f;
  f.width = 2;
  return f;
}

TEST(Crc32Test, MatchesTheStandardCrc) {
  const std::string data = "IEND and some more bytes to run through the table";
  uint32_t crc;
  CrcInit(crc);
  CrcUpdate(crc, data.data(), 4);
  CrcUpdate(crc, data.data() + 4, static_cast<int32_t>(data.size()) - 4);
  CrcFinish(crc);
  EXPECT_EQ(crc,
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  CrcInit(crc);
  CrcUpdate(crc, "IEND", 4);
  CrcFinish(crc);
  EXPECT_EQ(crc, 0xAE426082u);
}

TEST(PngSignatureTest, NeedsEightSignatureBytes) {
  const Bytes png = PngBuilder().bytes();
  TReadOnlyMemoryStream whole(png.data(), 8);
  EXPECT_TRUE(IsPngStream(whole));
  EXPECT_EQ(whole.Position(), 8);
  TReadOnlyMemoryStream short_stream(png.data(), 7);
  EXPECT_FALSE(IsPngStream(short_stream));
  const Bytes wrong = "\x89PNG\r\n\x1a\r";
  TReadOnlyMemoryStream wrong_stream(wrong.data(), 8);
  EXPECT_FALSE(IsPngStream(wrong_stream));
}

TEST(PngChunkTest, ChunkKindsCompareCaseSensitively) {
  const auto kind = [](const char* t) { return ChunkKindOf(reinterpret_cast<const uint8_t*>(t)); };
  EXPECT_EQ(kind("IHDR"), TPngChunkKind::ckIHDR);
  EXPECT_EQ(kind("IDAT"), TPngChunkKind::ckIDAT);
  EXPECT_EQ(kind("PLTE"), TPngChunkKind::ckPLTE);
  EXPECT_EQ(kind("IEND"), TPngChunkKind::ckIEND);
  EXPECT_EQ(kind("ihdr"), TPngChunkKind::ckOther);
  EXPECT_EQ(kind("DRIH"), TPngChunkKind::ckOther);
  EXPECT_EQ(kind("tEXt"), TPngChunkKind::ckOther);
}

TEST(PngOpenTest, RefusesWhatIsNotAPngFile) {
  const Bytes signature = PngBuilder().bytes();
  Bytes lower_ihdr = PngBuilder().Chunk("ihdr", PngBuilder::IhdrData(Rgb2x1())).bytes();
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", ""},
      {"seven bytes", signature.substr(0, 7)},
      {"signature only", signature},
      {"wrong signature", "\x89PNG\r\n\x1a\r" + PngBuilder().Ihdr(Rgb2x1()).bytes().substr(8)},
      {"lower-case ihdr", lower_ihdr},
      {"first chunk not IHDR", PngBuilder().Chunk("gAMA", Bytes(4, 'x')).Ihdr(Rgb2x1()).bytes()},
      {"first chunk length 2^31",
       PngBuilder().Chunk("IHDR", PngBuilder::IhdrData(Rgb2x1()), false, 0x80000000u).bytes()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Open(c.bytes), "Invalid file") << c.what;
}

TEST(PngOpenTest, ChecksTheHeaderMethodsInOrder) {
  struct Case {
    uint8_t filter, compression, interlace;
    const char* message;
  } cases[] = {
      {1, 1, 0, "Filter method not supported"},
      {0, 1, 2, "Compression method not supported"},
      {0, 0, 2, "Interlace method not supported"},
      {0, 0, 1, ""},
      {0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    IhdrFields f = Rgb2x1();
    f.filter = c.filter;
    f.compression = c.compression;
    f.interlace = c.interlace;
    EXPECT_EQ(Open(PngBuilder().Ihdr(f).bytes()), c.message)
        << int(c.filter) << int(c.compression) << int(c.interlace);
  }
}

TEST(PngOpenTest, RefusesUnknownColourTypes) {
  for (uint8_t type : {1, 5, 7, 8, 255}) {
    IhdrFields f = Rgb2x1();
    f.color_type = type;
    EXPECT_EQ(Open(PngBuilder().Ihdr(f).bytes()), "Invalid Color Type") << int(type);
  }
}

TEST(PngOpenTest, RefusesDimensionsTooLargeForABitmap) {
  struct Case {
    uint32_t width, height;
    uint8_t depth, type;
    bool refused;
  } cases[] = {
      {0x80000000u, 1, 8, 2, true},  // negative as a signed width
      {1, 0xFFFFFFFFu, 8, 2, true},  // likewise the height
      {65536, 65536, 8, 2, true},    // 12 GiB of bitmap
      {0x7FFFFFFFu, 0x7FFFFFFFu, 1, 0, true},
      {20000, 17895, 8, 2, false},  // just under 1 GiB: opens (nothing is allocated yet)
      {20000, 17896, 8, 2, true},   // just over
      {5000000, 1, 255, 6, true},   // a row of 5000000 x 4 x 255 bits
  };
  for (const Case& c : cases) {
    IhdrFields f;
    f.width = c.width;
    f.height = c.height;
    f.bit_depth = c.depth;
    f.color_type = c.type;
    const std::string message = Open(PngBuilder().Ihdr(f).bytes());
    if (c.refused)
      EXPECT_NE(message.find("too large"), std::string::npos) << c.width << "x" << c.height;
    else
      EXPECT_EQ(message, "") << c.width << "x" << c.height;
  }
}

TEST(PngOpenTest, ChecksTheHeaderCrcOverTheBytesItReads) {
  EXPECT_EQ(Open(PngBuilder().Chunk("IHDR", PngBuilder::IhdrData(Rgb2x1()), true).bytes()),
            "CRC32 Mismatch");
  // A longer header is read in its first 13 bytes and the rest goes through the CRC.
  EXPECT_EQ(Open(PngBuilder().Chunk("IHDR", PngBuilder::IhdrData(Rgb2x1()) + "xyz").bytes()), "");
  // A shorter one: 13 bytes are read all the same, so its own CRC cannot match.
  const Bytes data12 = PngBuilder::IhdrData(Rgb2x1()).substr(0, 12);
  EXPECT_EQ(Open(PngBuilder().Chunk("IHDR", data12).Iend().bytes()), "CRC32 Mismatch");
}

TEST(PngOpenTest, ReportsCutChunksAsReadErrors) {
  const Bytes png = PngBuilder().Ihdr(Rgb2x1()).bytes();
  EXPECT_EQ(Open(png.substr(0, 12)), "Stream read error");              // chunk header cut
  EXPECT_EQ(Open(png.substr(0, 25)), "Stream read error");              // header data cut
  EXPECT_EQ(Open(png.substr(0, png.size() - 1)), "Stream read error");  // CRC cut
}

TEST(PngOpenTest, ReadsTheHeaderFields) {
  IhdrFields f;
  f.width = 300;
  f.height = 70000;
  f.bit_depth = 16;
  f.color_type = 6;
  f.interlace = 1;
  TPngFile png;
  const Bytes bytes = PngBuilder().Ihdr(f).bytes();
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  png.OpenStream(stream);
  EXPECT_EQ(png.Width(), 300);
  EXPECT_EQ(png.Height(), 70000);
  EXPECT_EQ(png.BitDepth(), 16);
  EXPECT_EQ(png.ColorType(), 6);
  EXPECT_EQ(png.InterlaceMethod(), 1);
  EXPECT_EQ(png.RowBytes(), 2400);
  EXPECT_EQ(png.PixelBytes(), 8);
}

TEST(PngOpenTest, OwnedStreamsAreFreedOnCloseAndOnInvalidFiles) {
  bool destroyed = false;
  TPngFile png;
  png.OpenStream(std::make_unique<TrackedStream>(PngBuilder().Ihdr(Rgb2x1()).bytes(), &destroyed));
  EXPECT_FALSE(destroyed);
  png.CloseStream();
  EXPECT_TRUE(destroyed);

  destroyed = false;
  EXPECT_THROW(png.OpenStream(std::make_unique<TrackedStream>("not a png file", &destroyed)),
               Exception);
  EXPECT_TRUE(destroyed);

  // A stream that stays with the caller is only dropped.
  const Bytes bytes = PngBuilder().Ihdr(Rgb2x1()).Idat(kRgbRow).Iend().bytes();
  TrackedStream kept(bytes, &destroyed);
  destroyed = false;
  png.OpenStream(kept);
  png.CloseStream();
  EXPECT_FALSE(destroyed);
}

TEST(PngOpenTest, ConvertingWithoutAnOpenFileRaises) {
  TPngFile png;
  TBitmap bitmap;
  EXPECT_THROW(png.ConvertToBitmap(bitmap), EInvalidOperation);
  EXPECT_THROW(png.OpenStream(std::make_unique<TReadOnlyMemoryStream>("x", 1)), Exception);
  EXPECT_THROW(png.ConvertToBitmap(bitmap), EInvalidOperation);
}

TEST(PngOpenTest, AFileWhoseOpeningFailedIsNeverConverted) {
  // Each file is refused after its header was read; the reader opened a smaller image before,
  // whose row sizes must not be used for the new width.
  IhdrFields wide = Rgb2x1();
  wide.width = 3000;
  auto with = [&](void (*change)(IhdrFields&)) {
    IhdrFields f = wide;
    change(f);
    return PngBuilder().Ihdr(f).Idat(Bytes(9001, '\0')).Iend().bytes();
  };
  IhdrFields palette = wide;
  palette.color_type = 3;
  const Bytes refused[] = {
      with([](IhdrFields& f) { f.filter = 1; }),
      with([](IhdrFields& f) { f.compression = 1; }),
      with([](IhdrFields& f) { f.interlace = 2; }),
      with([](IhdrFields& f) { f.color_type = 5; }),
      with([](IhdrFields& f) { f.height = 0x7FFFFFFF; }),
      PngBuilder().Ihdr(palette).Idat(Bytes(3001, '\0')).bytes(),
      PngBuilder().Chunk("IHDR", PngBuilder::IhdrData(wide), true).Idat(Bytes(9001, '\0')).bytes(),
  };
  const Bytes small = PngBuilder().Ihdr(Rgb2x1()).Idat(kRgbRow).Iend().bytes();
  for (const Bytes& bytes : refused) {
    TReadOnlyMemoryStream first(small.data(), static_cast<int64_t>(small.size()));
    TReadOnlyMemoryStream second(bytes.data(), static_cast<int64_t>(bytes.size()));
    TPngFile png;
    TBitmap bitmap;
    png.OpenStream(first);
    png.ConvertToBitmap(bitmap);
    EXPECT_THROW(png.OpenStream(second), Exception);
    EXPECT_THROW(png.ConvertToBitmap(bitmap), EInvalidOperation);
    EXPECT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0, 0, 255));
  }
}

TEST(PngOpenTest, OneReaderOpensFilesInTurn) {
  IhdrFields grey = Rgb2x1();
  grey.color_type = 0;
  const Bytes first = PngBuilder().Ihdr(Rgb2x1()).Idat(kRgbRow).Iend().bytes();
  const Bytes second = PngBuilder().Ihdr(grey).Idat(Bytes("\0\x40\x80", 3)).Iend().bytes();
  TReadOnlyMemoryStream s1(first.data(), static_cast<int64_t>(first.size()));
  TReadOnlyMemoryStream s2(second.data(), static_cast<int64_t>(second.size()));
  TPngFile png;
  TBitmap bitmap;
  png.OpenStream(s1);
  png.ConvertToBitmap(bitmap);
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(255, 0, 0));
  png.OpenStream(s2);
  png.ConvertToBitmap(bitmap);
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0x80, 0x80, 0x80));
}

// Palette images: 1 x 2 pixels of 8-bit indexes 0 and 1.
IhdrFields Palette1x2() {
  IhdrFields f;
  f.height = 2;
  f.color_type = 3;
  return f;
}
const Bytes kIndexRows = Bytes("\0\0\0\1", 4);

TEST(PngPaletteTest, ReadsWholeEntriesAndChecksTheCrc) {
  // 7 bytes: two entries, the seventh byte only goes through the CRC.
  const Bytes plte = Bytes("\x10\x20\x30\x40\x50\x60\x70", 7);
  const Bytes png =
      PngBuilder().Ihdr(Palette1x2()).Chunk("PLTE", plte).Idat(kIndexRows).Iend().bytes();
  TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  TPngFile file;
  file.OpenStream(stream);
  ASSERT_NE(file.Palette(), nullptr);
  ASSERT_EQ(file.Palette()->Count(), 2);
  EXPECT_EQ(file.Palette()->Data()[1].Red, 0x40);
  EXPECT_EQ(file.Palette()->Data()[1].Blue, 0x60);
  TBitmap bitmap;
  file.ConvertToBitmap(bitmap);
  EXPECT_EQ(bitmap.GetPixel(0, 1), RGB(0x40, 0x50, 0x60));

  // Changing the seventh byte without its CRC is noticed.
  Bytes damaged = png;
  damaged[damaged.find("PLTE") + 4 + 6] = 0x71;
  EXPECT_EQ(Decode(damaged), "CRC32 Mismatch");
  EXPECT_EQ(
      Decode(PngBuilder().Ihdr(Palette1x2()).Chunk("PLTE", plte, true).Idat(kIndexRows).bytes()),
      "CRC32 Mismatch");
}

TEST(PngPaletteTest, IsLookedForInTheWholeFile) {
  const std::vector<uint32_t> colors = {0x112233, 0x445566};
  TBitmap bitmap;
  // After the image data, and even after IEND.
  EXPECT_EQ(
      Decode(PngBuilder().Ihdr(Palette1x2()).Idat(kIndexRows).Plte(colors).Iend().bytes(), &bitmap),
      "");
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(
      Decode(PngBuilder().Ihdr(Palette1x2()).Idat(kIndexRows).Iend().Plte(colors).bytes(), &bitmap),
      "");
  EXPECT_EQ(bitmap.GetPixel(0, 1), RGB(0x44, 0x55, 0x66));
  EXPECT_EQ(Decode(PngBuilder().Ihdr(Palette1x2()).Idat(kIndexRows).Iend().bytes()),
            "Palette not found");
}

TEST(PngPaletteTest, IsNotReadForOtherColourTypes) {
  const Bytes png =
      PngBuilder().Ihdr(Rgb2x1()).Chunk("PLTE", Bytes(6, 'x'), true).Idat(kRgbRow).Iend().bytes();
  EXPECT_EQ(Decode(png), "");
  TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  TPngFile file;
  file.OpenStream(stream);
  EXPECT_EQ(file.Palette(), nullptr);
}

TEST(PngPaletteTest, IndexesBeyondThePaletteAreBlack) {
  TBitmap bitmap;
  EXPECT_EQ(
      Decode(PngBuilder().Ihdr(Palette1x2()).Plte({0xFFFFFF}).Idat(kIndexRows).bytes(), &bitmap),
      "");
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(bitmap.GetPixel(0, 1), RGB(0, 0, 0));
}

TEST(PngPaletteTest, ACutPaletteIsAReadErrorWithoutAllocatingItsLength) {
  // The length field promises 300 MB; the file holds 6 bytes.
  const Bytes png =
      PngBuilder().Ihdr(Palette1x2()).Chunk("PLTE", Bytes(6, 'x'), false, 300000000).bytes();
  EXPECT_EQ(Decode(png), "Stream read error");
}

TEST(PngCrcTest, UnreadChunksAreNotChecked) {
  const Bytes png = PngBuilder()
                        .Ihdr(Rgb2x1())
                        .Chunk("gAMA", Bytes(4, 'x'), true)
                        .Chunk("IDAT", testing::Zlib(kRgbRow), true)
                        .Chunk("IEND", "", true)
                        .bytes();
  TBitmap bitmap;
  EXPECT_EQ(Decode(png, &bitmap), "");
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0, 0, 255));
}

TEST(PngImageDataTest, JoinsTheFirstRunOfIdatChunks) {
  const Bytes z = testing::Zlib(kRgbRow);
  TBitmap bitmap;
  // Split over three chunks, one of them empty.
  EXPECT_EQ(Decode(PngBuilder()
                       .Ihdr(Rgb2x1())
                       .Chunk("IDAT", z.substr(0, 3))
                       .Chunk("IDAT", "")
                       .Chunk("IDAT", z.substr(3))
                       .Iend()
                       .bytes(),
                   &bitmap),
            "");
  EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(255, 0, 0));
  // A run broken by another chunk: only the first part is inflated.
  EXPECT_EQ(Decode(PngBuilder()
                       .Ihdr(Rgb2x1())
                       .Chunk("IDAT", z.substr(0, 5))
                       .Chunk("tEXt", "a")
                       .Chunk("IDAT", z.substr(5))
                       .Iend()
                       .bytes()),
            "Stream read error");
  // An image data chunk after IEND is found like any other.
  EXPECT_EQ(Decode(PngBuilder().Ihdr(Rgb2x1()).Iend().Idat(kRgbRow).bytes(), &bitmap), "");
  EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0, 0, 255));
  // No image data at all.
  EXPECT_EQ(Decode(PngBuilder().Ihdr(Rgb2x1()).Iend().bytes()), "Stream read error");
}

TEST(PngImageDataTest, DamagedOrShortDataFails) {
  Bytes z = testing::Zlib(kRgbRow);
  EXPECT_EQ(Decode(PngBuilder().Ihdr(Rgb2x1()).Chunk("IDAT", z.substr(0, z.size() - 6)).bytes()),
            "Stream read error");
  z[2] = static_cast<char>(0xFF);  // an invalid block type
  EXPECT_EQ(Decode(PngBuilder().Ihdr(Rgb2x1()).Chunk("IDAT", z).bytes()), "error");
  EXPECT_EQ(Decode(PngBuilder().Ihdr(Rgb2x1()).Chunk("IDAT", "\x78\x9c\xff\xff").bytes()), "error");
}

TEST(PngWalkTest, HugeLengthsEndTheWalkAndItNeverGoesBack) {
  // A chunk length of 2^31 or more ends the walk: the image data behind it is never found.
  EXPECT_EQ(Decode(PngBuilder()
                       .Ihdr(Rgb2x1())
                       .Chunk("tEXt", "abc", false, 0xFFFFFFF0u)
                       .Idat(kRgbRow)
                       .bytes()),
            "Stream read error");
  // A length just below 2^31 jumps past the end: the walk ends without finding the data.
  EXPECT_EQ(Decode(PngBuilder()
                       .Ihdr(Rgb2x1())
                       .Chunk("tEXt", "abc", false, 0x7FFFFFFFu)
                       .Idat(kRgbRow)
                       .bytes()),
            "Stream read error");
  // An image data chunk cut by the end of the file still gives what it holds.
  const Bytes cut =
      PngBuilder().Ihdr(Rgb2x1()).Chunk("IDAT", testing::Zlib(kRgbRow), false, 0x40000000).bytes();
  EXPECT_EQ(Decode(cut), "");
}

TEST(PngWalkTest, RubbishAfterACompleteImageDoesNotLoseIt) {
  const Bytes image = PngBuilder().Ihdr(Rgb2x1()).Idat(kRgbRow).bytes();
  const Bytes rubbish[] = {
      testing::BE32(0xFFFFFFF0u) + "tEXt",  // a length of 2^31 or more
      testing::BE32(0x80000000u) + "IDAT",
      Bytes("\0\0\0", 3),  // a cut chunk header
      testing::BE32(5) + "IDA",
      testing::BE32(0x7FFFFFFFu) + "IDAT" + "xyz",  // more image data than the file holds
  };
  for (const Bytes& tail : rubbish) {
    TBitmap bitmap;
    EXPECT_EQ(Decode(image + tail, &bitmap), "") << "tail of " << tail.size() << " bytes";
    EXPECT_EQ(bitmap.GetPixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(bitmap.GetPixel(1, 0), RGB(0, 0, 255));
  }
}

TEST(PngWalkTest, FindsChunksThroughTheWalk) {
  const Bytes png = PngBuilder()
                        .Ihdr(Rgb2x1())
                        .Chunk("tEXt", "abc")
                        .Idat(kRgbRow)
                        .Iend()
                        .Chunk("zzZZ", "")
                        .bytes();
  TReadOnlyMemoryStream stream(png.data(), static_cast<int64_t>(png.size()));
  TPngFile file;
  file.OpenStream(stream);
  TPngChunk chunk;
  std::string types;
  for (bool more = file.NextChunk(true, chunk); more; more = file.NextChunk(false, chunk))
    types += std::string(reinterpret_cast<const char*>(chunk.ChunkType), 4) + " ";
  EXPECT_EQ(types, "IHDR tEXt IDAT IEND zzZZ ");
  ASSERT_TRUE(file.FindChunk(TPngChunkKind::ckIDAT, chunk));
  EXPECT_EQ(chunk.DataPos, 8 + 25 + 15 + 8);
  EXPECT_FALSE(file.FindChunk(TPngChunkKind::ckPLTE, chunk));
}

}  // namespace
}  // namespace vestrel
