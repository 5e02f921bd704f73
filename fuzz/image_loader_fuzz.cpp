// libFuzzer target: arbitrary bytes through the image loader, as the main window hands it a
// stored picture: format detection, then the GIF, JPEG, PNG or BMP decoder into a bitmap.
// Every failure must be one of the library's exceptions; an unknown format must leave the
// bitmap exactly as it was. Anything else (a crash, a sanitizer report, a foreign exception, a
// touched bitmap) is a finding.
//
// Seeds: the peer pictures of every format and the program's resources, for example
//   image_loader_fuzz -max_total_time=900 corpus/ ../shared/testdata/peers/{png,gif,jpeg,bmp}
//       resources
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gif/QxGifImg.h"
#include "imaging/uImgUtils.h"
#include "imaging/uPng.h"
#include "jpeg/jpeg_image.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace vestrel;

namespace {

// Pictures declaring more pixels than this are examined but not decoded: they only cost the
// fuzzer time and memory (the decoders' own size limits have their own tests).
constexpr int64_t kMaxPixels = int64_t{1} << 22;

int64_t Area(int64_t width, int64_t height) {
  return std::abs(width) * std::abs(height);
}

uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The pixel count the picture declares, as far as the format's header tells without decoding;
// 0 when it cannot be told (the decoder then fails early on its own).
int64_t DeclaredPixels(TImageFormat format, const uint8_t* data, size_t size) {
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  try {
    switch (format) {
      case TImageFormat::ifGif: {
        // The loader's screen grows to hold the first frame.
        TGIFImage image;
        image.LoadFromStream(stream);
        int64_t width = image.GetWidth(), height = image.GetHeight();
        const TPoint frame_size = image.GetFrameSize();
        const TGIFFrame& frame = image.Data().Frame(image.FrameIndex());
        width = std::max<int64_t>(width, int64_t{frame.Position.X} + frame_size.X);
        height = std::max<int64_t>(height, int64_t{frame.Position.Y} + frame_size.Y);
        return Area(width, height);
      }
      case TImageFormat::ifJpeg: {
        TJpegImage image;
        image.LoadFromStream(stream);
        return Area(image.SharedData().PixelWidth, image.SharedData().PixelHeight);
      }
      case TImageFormat::ifPng: {
        TPngFile png;
        png.OpenStream(stream);
        return Area(png.Width(), png.Height());
      }
      case TImageFormat::ifBmp: {
        // File header (14 bytes), then the info header's size and the dimensions: 16-bit in
        // the 12-byte core header, 32-bit in the others.
        if (size < 26) return 0;
        if (LE32(data + 14) == 12) return Area(data[18] | data[19] << 8, data[20] | data[21] << 8);
        return Area(static_cast<int32_t>(LE32(data + 18)), static_cast<int32_t>(LE32(data + 22)));
      }
      case TImageFormat::ifUnknown:
        break;
    }
  } catch (const Exception&) {
  }
  return 0;
}

// A small picture with content, to see that an unknown format leaves it alone.
void Prefill(TBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      bitmap.SetPixel(x, y, RGB(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(90 * y), 7));
}

bool IsPrefilled(TBitmap& bitmap) {
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit || bitmap.GetWidth() != 3 ||
      bitmap.GetHeight() != 2)
    return false;
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x)
      if (bitmap.GetPixel(x, y) !=
          RGB(static_cast<uint8_t>(40 * x), static_cast<uint8_t>(90 * y), 7))
        return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Errors in a GIF's drawing go to the exception display: keep them quiet.
  SetExceptionDisplay([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TImageFormat format;
  {
    TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
    format = DetectImageFormat(stream);
  }
  if (format != TImageFormat::ifUnknown && DeclaredPixels(format, data, size) > kMaxPixels)
    return 0;

  // The loader rewinds the stream itself: start it anywhere.
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  stream.SetPosition(static_cast<int64_t>(size / 2));
  TBitmap bitmap;
  Prefill(bitmap);
  try {
    const bool known = LoadImageToBitmap(stream, bitmap);
    if (known != (format != TImageFormat::ifUnknown)) std::abort();
    if (!known && !IsPrefilled(bitmap)) std::abort();
  } catch (const Exception&) {
    // Decoder and stream errors are the expected answers to bad input.
  }
  return 0;
}
