// TJpegImage as a graphic: loading reads only the header, saving writes the kept bytes, property
// streaming, sharing, encoding, registration and the operations it refuses.
#include "jpeg/jpeg_image.h"

#include <gtest/gtest.h>

#include <utility>

#include "jpeg/jconsts.h"
#include "jpeg_fixtures.h"
#include "jpeg_test_support.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/picture.h"
#include "platform/window_system.h"

namespace vestrel {
namespace {

using testing::Bytes;

class JpegImageTest : public ::testing::Test {
 protected:
  void LoadBytes(TJpegImage& image, const Bytes& bytes) {
    TMemoryStream stream;
    testing::Load(stream, bytes);
    image.LoadFromStream(stream);
  }
  const Bytes baseline = testing::MakeJpeg(40, 30, testing::Gradient);
  const Bytes progressive = testing::MakeJpeg(40, 30, testing::Gradient, {90, true});
};

TEST_F(JpegImageTest, LoadReadsTheHeaderOnly) {
  TJpegImage image;
  int changes = 0;
  image.OnChange = [&](TGraphic&) { ++changes; };
  LoadBytes(image, baseline);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 30);
  EXPECT_FALSE(image.Empty());
  EXPECT_EQ(image.DecodedBitmap(), nullptr);  // no pixel decoded
  EXPECT_FALSE(image.SharedData().IsGrayscale);
  EXPECT_TRUE(image.PaletteModified());
  EXPECT_EQ(changes, 1);
}

TEST_F(JpegImageTest, LoadTakesTheBytesFromThePositionToTheEnd) {
  Bytes prefixed(baseline.size() + 5, 0x55);
  std::copy(baseline.begin(), baseline.end(), prefixed.begin() + 5);
  TMemoryStream stream;
  testing::Load(stream, prefixed);
  stream.SetPosition(5);
  TJpegImage image;
  image.LoadFromStream(stream);
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(testing::Contents(*image.SharedData().Bytes), baseline);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(JpegImageTest, SaveWritesTheLoadedFileBackByteForByte) {
  for (const Bytes* file : {&baseline, &progressive}) {
    TJpegImage image;
    LoadBytes(image, *file);
    image.GetDecoded();  // decoding changes nothing in the bytes
    TMemoryStream saved;
    image.SaveToStream(saved);
    EXPECT_EQ(testing::Contents(saved), *file);
  }
}

TEST_F(JpegImageTest, WriteProgressiveFollowsTheLoadedFile) {
  TJpegImage image;
  LoadBytes(image, progressive);
  EXPECT_TRUE(image.WriteProgressive());
  LoadBytes(image, baseline);
  EXPECT_FALSE(image.WriteProgressive());
}

TEST_F(JpegImageTest, AShortStreamFailsWithAReadErrorAndLosesTheOldPicture) {
  TJpegImage image;
  LoadBytes(image, baseline);
  image.GetDecoded();
  TMemoryStream stream;
  testing::Load(stream, Bytes{0x10, 0, 0, 0, 0xFF, 0xD8});  // promises 16 bytes, holds 2
  EXPECT_THROW(image.ReadData(stream), EReadError);
  EXPECT_EQ(image.DecodedBitmap(), nullptr);
  EXPECT_EQ(image.Width(), 0);
  // Sizes far beyond the stream are refused before anything is allocated for them.
  testing::Load(stream, Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xD8});
  EXPECT_THROW(image.ReadData(stream), EReadError);
}

TEST_F(JpegImageTest, PropertyDataIsASizeAndTheBytes) {
  TJpegImage image;
  LoadBytes(image, baseline);
  TMemoryStream data;
  image.WriteData(data);
  ASSERT_EQ(data.DataSize(), static_cast<int64_t>(baseline.size() + 4));
  const uint8_t* p = data.Memory();
  EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24, static_cast<int>(baseline.size()));
  EXPECT_TRUE(std::equal(baseline.begin(), baseline.end(), p + 4));

  data.SetPosition(0);
  TJpegImage copy;
  copy.ReadData(data);
  EXPECT_EQ(copy.Width(), 40);
  EXPECT_TRUE(copy.Equals(image));
}

TEST_F(JpegImageTest, ABitmapOnlyImageWritesASizeOfZero) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(4, 4);
  TJpegImage image;
  image.Assign(bitmap);
  TMemoryStream data;
  image.WriteData(data);  // does not encode
  EXPECT_EQ(testing::Contents(data), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(image.SharedData().Bytes, nullptr);

  data.SetPosition(0);
  TJpegImage read;
  read.ReadData(data);
  ASSERT_NE(read.SharedData().Bytes, nullptr);
  EXPECT_EQ(read.SharedData().Bytes->DataSize(), 0);
  EXPECT_FALSE(read.Empty());
  EXPECT_EQ(read.Width(), 0);
}

TEST_F(JpegImageTest, SharedDataMakesImagesEqual) {
  TJpegImage first, second, third;
  LoadBytes(first, baseline);
  second.Assign(first);
  EXPECT_EQ(&second.SharedData(), &first.SharedData());
  EXPECT_EQ(first.SharedData().RefCount(), 2);
  EXPECT_TRUE(second.Equals(first));
  EXPECT_EQ(second.Width(), 40);
  // Loaded separately: compared byte by byte.
  LoadBytes(third, baseline);
  EXPECT_TRUE(third.Equals(first));
  LoadBytes(third, progressive);
  EXPECT_FALSE(third.Equals(first));
  // Without bytes on both sides only the same data counts.
  TJpegImage empty1, empty2;
  EXPECT_FALSE(empty1.Equals(empty2));
  empty2.Assign(empty1);
  EXPECT_TRUE(empty1.Equals(empty2));
  // Only JPEG images can be equal to one.
  TBitmap bitmap;
  EXPECT_FALSE(first.Equals(bitmap));
}

TEST_F(JpegImageTest, AssignFromAnImageCopiesItsBitmapButKeepsTheSettings) {
  TJpegImage source;
  LoadBytes(source, baseline);
  source.GetDecoded();
  TJpegImage image;
  image.SetSaveQuality(50);
  int changes = 0;
  image.OnChange = [&](TGraphic&) { ++changes; };
  image.Assign(source);
  ASSERT_NE(image.DecodedBitmap(), nullptr);
  EXPECT_NE(image.DecodedBitmap(), source.DecodedBitmap());
  EXPECT_EQ(testing::PixelsBGR(*image.DecodedBitmap()),
            testing::PixelsBGR(*source.DecodedBitmap()));
  EXPECT_EQ(image.SaveQuality(), 50);
  EXPECT_EQ(changes, 0);
  // Releasing one image leaves the data with the other.
  TJpegImage other;
  other.Assign(image);
  EXPECT_EQ(source.SharedData().RefCount(), 3);
  LoadBytes(image, progressive);
  EXPECT_EQ(source.SharedData().RefCount(), 2);
}

TEST_F(JpegImageTest, SizeCannotBeChanged) {
  TJpegImage image;
  LoadBytes(image, baseline);
  try {
    image.SetWidth(40);  // even to the current width
    FAIL() << "SetWidth did not raise";
  } catch (const EInvalidGraphicOperation& e) {
    EXPECT_EQ(e.Message(), "Cannot change the size of a JPEG image");
  }
  EXPECT_THROW(image.SetHeight(10), EInvalidGraphicOperation);
}

TEST_F(JpegImageTest, AssigningToABitmapSharesTheDecodedPixels) {
  // The picture is not copied: the bitmap and the image's own bitmap use one pixel block until
  // either is written, so a loader that frees the image ends with a single picture.
  TJpegImage image;
  LoadBytes(image, baseline);
  TBitmap bitmap;
  bitmap.Assign(image);
  EXPECT_EQ(std::as_const(bitmap).Bits(), std::as_const(*image.DecodedBitmap()).Bits());
  EXPECT_EQ(testing::PixelsBGR(bitmap), testing::DecodePlain(baseline));
}

TEST_F(JpegImageTest, AssignToSomethingOtherThanABitmapFails) {
  TJpegImage image, other;
  LoadBytes(image, baseline);
  EXPECT_THROW(image.AssignTo(other), EConvertError);
}

TEST_F(JpegImageTest, EncodesAtQuality90BaselineInBlueGreenRedOrder) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(32, 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 32; ++x) {
      const testing::Rgb c = testing::Gradient(x, y);
      bitmap.SetPixel(x, y, RGB(c.r, c.g, c.b));
    }
  TJpegImage image;
  image.Assign(bitmap);
  EXPECT_EQ(image.SaveQuality(), 90);
  TMemoryStream saved;
  image.SaveToStream(saved);
  const Bytes file = testing::Contents(saved);
  // The kept bytes are what was saved; the sizes come from the bitmap.
  EXPECT_EQ(testing::Contents(*image.SharedData().Bytes), file);
  EXPECT_EQ(image.SharedData().PixelWidth, 32);

  // Baseline: a start-of-frame marker C0; the codec's own encode at quality 90 is the same file.
  const Bytes expected = testing::MakeJpeg(32, 24, testing::Gradient, {90});
  EXPECT_EQ(file, expected);

  // Decoded again, it is close to the source picture (colours not swapped).
  TJpegImage again;
  TMemoryStream stream;
  testing::Load(stream, file);
  again.LoadFromStream(stream);
  TBitmap* decoded = again.GetDecoded();
  ASSERT_EQ(decoded->PixelFormat(), TPixelFormat::pf24bit);
  const Bytes got = testing::PixelsBGR(*decoded), want = testing::PixelsBGR(bitmap);
  ASSERT_EQ(got.size(), want.size());
  int worst = 0;
  for (size_t i = 0; i < got.size(); ++i)
    worst = std::max(worst, std::abs(got[i] - want[i]));
  EXPECT_LE(worst, 24);
}

TEST_F(JpegImageTest, EncodesGrayAndProgressiveWhenAsked) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(16, 16);
  TJpegImage image;
  image.Assign(bitmap);
  image.SetGrayOutput(true);
  image.SetWriteProgressive(true);
  image.EncodeBitmap();
  EXPECT_TRUE(image.SharedData().IsGrayscale);
  TJpegImage loaded;
  LoadBytes(loaded, testing::Contents(*image.SharedData().Bytes));
  EXPECT_TRUE(loaded.SharedData().IsGrayscale);
  EXPECT_TRUE(loaded.WriteProgressive());
}

TEST_F(JpegImageTest, EncodingAnEmptyImageGivesEmptyBytes) {
  TJpegImage image;
  TMemoryStream saved;
  image.SaveToStream(saved);
  EXPECT_EQ(saved.DataSize(), 0);
  ASSERT_NE(image.SharedData().Bytes, nullptr);
  EXPECT_FALSE(image.Empty());  // bytes, although none
}

TEST_F(JpegImageTest, EncodingGivesNewDataAndLeavesTheSharedBytesAlone) {
  TJpegImage first;
  LoadBytes(first, baseline);
  first.GetDecoded();
  TJpegImage second;
  second.Assign(first);
  second.EncodeBitmap();
  EXPECT_NE(&second.SharedData(), &first.SharedData());
  EXPECT_EQ(testing::Contents(*first.SharedData().Bytes), baseline);
}

// Natively the simulated clipboard; under Wine the real one.
TEST_F(JpegImageTest, ADecodedPictureGoesToTheClipboardAsABitmapAndComesBackPixelForPixel) {
  TJpegImage image;
  LoadBytes(image, baseline);
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.Assign(image);
  EXPECT_TRUE(clipboard.HasFormat(kCfBitmap));
  TBitmap pasted;
  clipboard.AssignTo(pasted);
  TBitmap& decoded = *image.GetDecoded();
  ASSERT_EQ(pasted.Width(), 40);
  ASSERT_EQ(pasted.Height(), 30);
  EXPECT_EQ(testing::PixelsBGR(pasted), testing::PixelsBGR(decoded));
}

TEST_F(JpegImageTest, ClipboardPicturesReplaceTheCompressedBytes) {
  TJpegImage source;
  LoadBytes(source, baseline);
  TClipboard clipboard(SystemWindows().Clipboard());
  clipboard.Assign(source);

  TJpegImage image;
  LoadBytes(image, testing::MakeJpeg(8, 8, testing::Gradient));
  clipboard.AssignTo(image);
  ASSERT_NE(image.DecodedBitmap(), nullptr);
  EXPECT_EQ(image.SharedData().Bytes, nullptr);  // the old file no longer describes the picture
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 30);
  TBitmap& decoded = *source.GetDecoded();
  EXPECT_EQ(testing::PixelsBGR(*image.DecodedBitmap()), testing::PixelsBGR(decoded));

  // A save encodes the clipboard picture.
  TMemoryStream saved;
  image.SaveToStream(saved);
  TJpegImage reloaded;
  LoadBytes(reloaded, testing::Contents(saved));
  EXPECT_EQ(reloaded.Width(), 40);
  EXPECT_EQ(reloaded.Height(), 30);

  // Data that is no bitmap fails and leaves the image as it was.
  TJpegImage kept;
  LoadBytes(kept, baseline);
  EXPECT_THROW(kept.LoadFromClipboardFormat(kCfBitmap, 0, 0), EInvalidGraphic);
  EXPECT_EQ(kept.DecodedBitmap(), nullptr);
  ASSERT_NE(kept.SharedData().Bytes, nullptr);
}

TEST(JpegRegistration, TheImageIsThePictureFormatForJpegAndJpg) {
  for (const char* extension : {"jpeg", "jpg", ".JPG"}) {
    const std::optional<TFileFormat> format = TPicture::FindFileFormat(extension);
    ASSERT_TRUE(format.has_value()) << extension;
    EXPECT_EQ(format->Description, "JPEG Image File");
    EXPECT_EQ(format->GraphicClass, std::type_index(typeid(TJpegImage)));
    EXPECT_NE(dynamic_cast<TJpegImage*>(format->Create().get()), nullptr);
  }
  FinalizeJpegModule();
  EXPECT_FALSE(TPicture::FindFileFormat("jpg").has_value());
  InitializeJpegModule();
  EXPECT_TRUE(TPicture::FindFileFormat("jpg").has_value());
}

TEST(JpegDefaults, NewImagesTakeTheDefaults) {
  const TJpegDefaults saved = NewImageDefaults;
  NewImageDefaults.SaveQuality = 75;
  NewImageDefaults.BlockSmoothing = false;
  NewImageDefaults.ReduceBy = TJpegReduction::rbQuarter;
  TJpegImage image;
  NewImageDefaults = saved;
  EXPECT_EQ(image.SaveQuality(), 75);
  EXPECT_FALSE(image.BlockSmoothing());
  EXPECT_EQ(image.ReduceBy(), TJpegReduction::rbQuarter);
  TJpegImage plain;
  EXPECT_EQ(plain.SaveQuality(), 90);
  EXPECT_TRUE(plain.BlockSmoothing());
  EXPECT_FALSE(plain.GrayOutput());
  EXPECT_FALSE(plain.ShowScans());
  EXPECT_EQ(plain.DecodeSpeed(), TJpegDecodeSpeed::dsBestQuality);
}

TEST_F(JpegImageTest, ReducedSizesComeFromTheCodecsScaling) {
  TJpegImage image;
  image.SetReduceBy(TJpegReduction::rbQuarter);
  LoadBytes(image, baseline);  // 40 x 30
  EXPECT_EQ(image.Width(), 10);
  EXPECT_EQ(image.Height(), 8);  // rounded up
  image.SetReduceBy(TJpegReduction::rbHalf);
  EXPECT_EQ(image.Width(), 20);
  TBitmap* bitmap = image.GetDecoded();
  EXPECT_EQ(bitmap->Width(), 20);
  EXPECT_EQ(bitmap->Height(), 15);
  TJpegImage empty;
  empty.SetReduceBy(TJpegReduction::rbEighth);
  EXPECT_EQ(empty.Width(), 0);
}

}  // namespace
}  // namespace vestrel
