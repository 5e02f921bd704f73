// libFuzzer target: arbitrary bytes through the image loader, as the main window hands it a
// stored picture: format detection, then the GIF, JPEG, PNG or BMP decoder into a bitmap.
// Every failure must be one of the library's exceptions; an unknown format must leave the
// bitmap exactly as it was. Anything else (a crash, a sanitizer report, a foreign exception, a
// touched bitmap) is a finding.
//
// Nothing is skipped for its size: the decoders bound what a file can make them allocate, so
// run it with memory limits, as `./build.sh fuzz image_loader_fuzz SECONDS` does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "imaging/uImgUtils.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace vestrel;

namespace {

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
