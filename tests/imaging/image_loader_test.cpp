#include "imaging/uImgUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace vestrel {
namespace {

TImageFormat Detect(const std::string& bytes, int64_t position = 0) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(position);
  return DetectImageFormat(stream);
}

const std::string kPngSignature("\x89PNG\r\n\x1A\n", 8);

TEST(DetectImageFormat, FirstBytes) {
  struct Case {
    std::string bytes;
    TImageFormat expected;
  };
  const Case cases[] = {
      {"GIF", TImageFormat::ifUnknown},  // four bytes are needed
      {"GIF8", TImageFormat::ifGif},
      {"gif8", TImageFormat::ifGif},
      {"gIf9a", TImageFormat::ifGif},
      {std::string("\xFF\xD8\xFF\x00", 4), TImageFormat::ifJpeg},
      {std::string("\xFF\xD8\xFE\xE0", 4), TImageFormat::ifUnknown},
      {std::string("BM\0\0", 4), TImageFormat::ifBmp},
      {std::string("bm\0\0\0\0\0\0\0", 9), TImageFormat::ifUnknown},
      {"abcdefg", TImageFormat::ifUnknown},  // neither of the three, too short for PNG
      {kPngSignature, TImageFormat::ifPng},
      {kPngSignature.substr(0, 7), TImageFormat::ifUnknown},
      {kPngSignature.substr(0, 7) + "x", TImageFormat::ifUnknown},
      {"", TImageFormat::ifUnknown},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Detect(c.bytes), c.expected) << '"' << c.bytes << '"';
}

TEST(DetectImageFormat, LooksFromTheCurrentPosition) {
  EXPECT_EQ(Detect("xxGIF8", 2), TImageFormat::ifGif);
  EXPECT_EQ(Detect("xxGIF", 2), TImageFormat::ifUnknown);
  EXPECT_EQ(Detect("GIF89a", 1), TImageFormat::ifUnknown);
}

// A stream that fails every read.
class BrokenStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { throw EReadError(); }
  int32_t Write(const void*, int32_t) override { return 0; }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    return origin == SeekOrigin::End ? 100 : 0;
  }
};

TEST(DetectImageFormat, NeverRaises) {
  BrokenStream stream;
  EXPECT_EQ(DetectImageFormat(stream), TImageFormat::ifUnknown);
}

// A 3 x 2 GIF whose only frame is 1 x 1 at (2, 1) over a 2 x 1 logical screen, its pixel
// transparent or red.
std::string OffsetGif(bool transparent) {
  std::string gif("GIF89a", 6);
  gif += std::string("\x02\x00\x01\x00\x80\x00\x00", 7);  // screen 2 x 1, 2-entry table
  gif += std::string("\xFF\x00\x00\x00\x00\x00", 6);      // red, black
  if (transparent) gif += std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);  // index 0
  gif += std::string("\x2C\x02\x00\x01\x00\x01\x00\x01\x00\x00", 10);          // 1 x 1 at (2, 1)
  gif += std::string("\x02\x02\x44\x01\x00", 5);  // clear, 0, end; min code size 2
  gif += ";";
  return gif;
}

TEST(LoadImageToBitmap, GifFrameOnWhiteScreenGrownToHoldIt) {
  for (bool transparent : {false, true}) {
    const std::string gif = OffsetGif(transparent);
    TReadOnlyMemoryStream stream(gif.data(), static_cast<int64_t>(gif.size()));
    stream.SetPosition(5);  // any position: the loader rewinds
    TBitmap bitmap;
    ASSERT_TRUE(LoadImageToBitmap(stream, bitmap));
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.GetPixel(0, 0), clWhite);
    EXPECT_EQ(bitmap.GetPixel(2, 1), transparent ? clWhite : RGB(255, 0, 0));
  }
}

TEST(LoadImageToBitmap, UnknownFormatLeavesTheBitmapAlone) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetSize(3, 3);
  const std::string bytes = "not a picture";
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  EXPECT_FALSE(LoadImageToBitmap(stream, bitmap));
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(bitmap.Width(), 3);
}

TEST(LoadImageToBitmap, DecoderErrorsPassThrough) {
  struct Case {
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {kPngSignature, "Invalid file"},
      {kPngSignature + "junk", "Stream read error"},
      {"BMxxxxxxxxxxxxxxxxxx", nullptr},
      {std::string("\xFF\xD8\xFF\xD9", 4), nullptr},
  };
  for (const Case& c : cases) {
    TReadOnlyMemoryStream stream(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    TBitmap bitmap;
    try {
      LoadImageToBitmap(stream, bitmap);
      ADD_FAILURE() << "no error for \"" << c.bytes << '"';
    } catch (const Exception& e) {
      if (c.message) {
        EXPECT_EQ(e.Message(), c.message);
      }
    }
  }
}

}  // namespace
}  // namespace vestrel
