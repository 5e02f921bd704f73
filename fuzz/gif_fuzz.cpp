// libFuzzer target for the GIF path: parse, the loader's rendering of the first frame, the
// frames' own bitmaps (palette and plain text included) and the property stream round trip.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "gif/GifScreenRender.h"
#include "gif/QxGifImg.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

// Pictures larger than this are parsed but not rendered, to keep the fuzzer fast; the size
// limits themselves are the bitmap's to enforce.
constexpr int64_t kMaxRenderedPixels = int64_t{1} << 20;

void RenderFrames(vestrel::TGIFImage& image) {
  const int32_t frames = image.FrameCount();
  for (int32_t i = 0; i < frames && i < 4; ++i) {
    try {
      image.SetFrameIndex(i);
      const vestrel::TPoint size = image.GetFrameSize();
      if (int64_t{size.X} * size.Y <= kMaxRenderedPixels) image.CurrentBitmap();
    } catch (const vestrel::Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Errors in plain text drawing go to the exception display: keep them quiet.
  vestrel::SetExceptionDisplay([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestrel;
  {
    TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
    TGIFImage image;
    image.LoadFromStream(stream);
    RenderFrames(image);

    // The property stream written by one image reads back into another.
    TMemoryStream saved;
    image.WriteData(saved);
    saved.SetPosition(0);
    TGIFImage copy;
    copy.ReadData(saved);
    copy.Assign(image);
  }
  {
    // The loader's rendering, when the canvas it needs is of a reasonable size.
    TReadOnlyMemoryStream probe(data, static_cast<int64_t>(size));
    TGIFImage image;
    image.LoadFromStream(probe);
    int64_t width = image.GetWidth(), height = image.GetHeight();
    try {
      const TPoint frame_size = image.GetFrameSize();
      const TGIFFrame& frame = image.Data().Frame(image.FrameIndex());
      width = std::max<int64_t>(width, int64_t{frame.Position.X} + frame_size.X);
      height = std::max<int64_t>(height, int64_t{frame.Position.Y} + frame_size.Y);
    } catch (const Exception&) {
    }
    if (width * height <= kMaxRenderedPixels) {
      TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
      TBitmap bitmap;
      try {
        RenderFirstFrameOnScreen(stream, bitmap);
      } catch (const Exception&) {
      }
    }
  }
  return 0;
}
