// libFuzzer target for the GIF path: parse, the loader's rendering of the first frame, the
// frames' own bitmaps (palette and plain text included) and the property stream round trip.
// Nothing is skipped for its size: the decoders bound what a file can make them allocate, so
// run it with memory limits, as `./build.sh fuzz gif_fuzz SECONDS` does.
#include <cstddef>
#include <cstdint>

#include "gif/GifScreenRender.h"
#include "gif/QxGifImg.h"
#include "platform/application.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

void RenderFrames(vestrel::TGIFImage& image) {
  const int32_t frames = image.FrameCount();
  for (int32_t i = 0; i < frames && i < 4; ++i) {
    try {
      image.SetFrameIndex(i);
      image.CurrentBitmap();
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
    // The loader's rendering.
    TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
    TBitmap bitmap;
    try {
      RenderFirstFrameOnScreen(stream, bitmap);
    } catch (const Exception&) {
    }
  }
  return 0;
}
