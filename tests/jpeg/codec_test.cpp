// The codec bridge: errors as exceptions, the stream source and destination, and callbacks
// that raise while the codec runs.
#include "jpeg/jpeg_codec.h"

#include <gtest/gtest.h>

#include <jerror.h>

#include <stdexcept>
#include <vector>

#include "jpeg/jpeg_image.h"
#include "jpeg_fixtures.h"
#include "jpeg_test_support.h"

namespace vestrel {
namespace {

using testing::Bytes;
using testing::JpegErrorOf;
using testing::JpegErrorText;

TEST(JpegCodecBridge, EmptyInputFailsWithTheCodecsEmptyInputCode) {
  TJpegImage image;
  TMemoryStream empty;
  image.LoadFromStream(empty);  // 0 bytes: the header is not read
  EXPECT_FALSE(image.Empty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(JpegErrorOf([&] { image.GetDecoded(); }), JpegErrorText(JERR_INPUT_EMPTY));
  // The bitmap made for the decode stays, so the next use does not decode again.
  ASSERT_NE(image.DecodedBitmap(), nullptr);
  EXPECT_NO_THROW(image.GetDecoded());
}

TEST(JpegCodecBridge, CodecErrorsBecomeEJPEGWithTheMessageCode) {
  TJpegImage image;
  TMemoryStream stream;
  testing::Load(stream, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
  EXPECT_EQ(JpegErrorOf([&] { image.LoadFromStream(stream); }), JpegErrorText(JERR_NO_SOI));
  // The bytes stay with the image; the sizes stay 0.
  ASSERT_NE(image.SharedData().Bytes, nullptr);
  EXPECT_EQ(image.SharedData().Bytes->DataSize(), 10);
  EXPECT_EQ(image.Width(), 0);
}

TEST(JpegCodecBridge, DataCutInTheImageDataDecodesToTheEnd) {
  const Bytes whole = testing::MakeJpeg(64, 64, testing::Gradient);
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3));
  TJpegImage image;
  TMemoryStream stream;
  testing::Load(stream, cut);
  image.LoadFromStream(stream);
  TBitmap* bitmap = nullptr;
  ASSERT_NO_THROW(bitmap = image.GetDecoded());
  ASSERT_EQ(bitmap->Width(), 64);
  ASSERT_EQ(bitmap->Height(), 64);
  // The rows before the cut are those of the whole file.
  const Bytes expected = testing::DecodePlain(whole);
  const Bytes got = testing::PixelsBGR(*bitmap);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 64 * 3 * 8, expected.begin()));
}

TEST(JpegCodecBridge, ReleasingIsSafeBeforeCreationAndTwice) {
  TJpegCodecContext never_created;
  ReleaseCodec(never_created);
  ReleaseCodec(never_created);

  TJpegCodecContext context;
  PrepareDecompressor(context);
  EXPECT_NE(context.Common.err, nullptr);
  ReleaseCodec(context);
  EXPECT_EQ(context.Common.err, nullptr);
  ReleaseCodec(context);
}

// A stream that takes fewer bytes than it is given, or raises when read.
class FaultyStream : public TMemoryStream {
 public:
  int32_t Write(const void* buffer, int32_t count) override {
    return TMemoryStream::Write(buffer, count > 100 ? count - 1 : count);
  }
  int32_t Read(void*, int32_t) override { throw std::runtime_error("device gone"); }
};

TEST(JpegCodecBridge, AShortWriteIsTheCodecsWriteError) {
  FaultyStream stream;
  TJpegCodecContext context;
  PrepareCompressor(context);
  AttachStreamDestination(context, stream);
  jpeg_compress_struct& codec = context.Compress;
  codec.image_width = 64;
  codec.image_height = 64;
  codec.input_components = 3;
  codec.in_color_space = JCS_EXT_BGR;
  CodecCall(context, [&] { jpeg_set_defaults(&codec); });
  std::vector<uint8_t> row(64 * 3, 0x80);
  const std::string message = JpegErrorOf([&] {
    CodecCall(context, [&] { jpeg_start_compress(&codec, TRUE); });
    while (codec.next_scanline < codec.image_height) {
      JSAMPROW rows[1] = {row.data()};
      CodecCall(context, [&] { return jpeg_write_scanlines(&codec, rows, 1); });
    }
    CodecCall(context, [&] { jpeg_finish_compress(&codec); });
  });
  EXPECT_EQ(message, JpegErrorText(JERR_FILE_WRITE));
}

TEST(JpegCodecBridge, AnExceptionInsideTheCodecComesOutUnchanged) {
  FaultyStream stream;
  TJpegCodecContext context;
  PrepareDecompressor(context);
  AttachStreamSource(context, stream);
  EXPECT_THROW(CodecCall(context, [&] { return jpeg_read_header(&context.Decompress, TRUE); }),
               std::runtime_error);
  // The codec is left in a state where it can still be released.
  ReleaseCodec(context);
}

}  // namespace
}  // namespace vestrel
