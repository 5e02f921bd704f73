// Feeds arbitrary bytes to the PNG reader: opening, then both conversions. Every failure must
// be one of the library's exceptions; anything else (a crash, a sanitizer report, a foreign
// exception) is a finding.
#include <cstddef>
#include <cstdint>

#include "imaging/uPng.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace {

// Images are decoded only up to these sizes so that a run stays fast; larger dimensions are
// still opened and checked.
constexpr int64_t kMaxPixels = int64_t{1} << 22;
constexpr int32_t kMaxRowBytes = 1 << 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestrel;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  try {
    if (!IsPngStream(stream)) return 0;
    stream.SetPosition(0);
    TPngFile png;
    png.OpenStream(stream);
    if (int64_t{png.Width()} * png.Height() > kMaxPixels || png.RowBytes() > kMaxRowBytes) return 0;
    TBitmap bitmap;
    TBitmap alpha;
    png.ConvertWithAlpha(bitmap, &alpha);
    // A second conversion of the same open file starts over.
    png.ConvertToBitmap(bitmap);
  } catch (const Exception&) {
  }
  return 0;
}
