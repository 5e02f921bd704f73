// Feeds arbitrary bytes to the PNG reader: opening, then both conversions. Every failure must
// be one of the library's exceptions; anything else (a crash, a sanitizer report, a foreign
// exception) is a finding. Nothing is skipped: the reader bounds its own memory and time, so run
// it with libFuzzer's memory limits, as `./build.sh fuzz png_fuzz SECONDS` does.
#include <cstddef>
#include <cstdint>

#include "imaging/uPng.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestrel;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  try {
    if (!IsPngStream(stream)) return 0;
    stream.SetPosition(0);
    TPngFile png;
    png.OpenStream(stream);
    TBitmap bitmap;
    TBitmap alpha;
    png.ConvertWithAlpha(bitmap, &alpha);
    // A second conversion of the same open file starts over.
    png.ConvertToBitmap(bitmap);
  } catch (const Exception&) {
  }
  return 0;
}
