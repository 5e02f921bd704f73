// libFuzzer target: JPEG files through the graphic, as the image loader decodes them, and
// through the other decoding paths the graphic offers.
//
// The last byte of the input (after the end of a JPEG file, where the codec never looks) picks
// the settings: bit 0 palette output, 1 scan-by-scan display, 2 gray output, 3 fastest decoding,
// bits 4 and 5 the reduction, 6 decoding with options (margins, forced true colour, row
// checkpoints), 7 encoding the decoded picture again.
//
// Nothing is skipped for its size: the graphic bounds what a file can make it allocate, so run
// it with memory limits, as `./build.sh fuzz jpeg_fuzz SECONDS` does.
#include <cstddef>
#include <cstdint>

#include "jpeg/jpeg_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

using namespace vestrel;

namespace {

void Decode(const uint8_t* data, size_t size) {
  const uint8_t flags = size > 0 ? data[size - 1] : 0;
  TReadOnlyMemoryStream stream(data, static_cast<int64_t>(size));
  TJpegImage image;
  image.SetOutputDepth(flags & 1 ? TJpegOutputDepth::odPalette : TJpegOutputDepth::odTrueColor);
  image.SetShowScans(flags & 2);
  image.SetGrayOutput(flags & 4);
  image.SetDecodeSpeed(flags & 8 ? TJpegDecodeSpeed::dsFastest : TJpegDecodeSpeed::dsBestQuality);
  image.SetReduceBy(static_cast<TJpegReduction>(flags >> 4 & 3));
  image.LoadFromStream(stream);

  if (flags & 64) {
    TJpegDecodeOptions options;
    options.MarginLeft = options.MarginBottom = 3;
    options.MarginTop = 1;
    options.Background = clRed;
    int rows = 0;
    options.OnRowsReady = [&rows](const TJpegRowsInfo& info, bool& stop) {
      if (info.TargetBitmap) stop = ++rows > 1000;
    };
    options.OnRawRows = [](TJpegImage&, uint8_t* buffer, int32_t, bool) { buffer[0] ^= 1; };
    image.DecodeBitmap(&options, true);
  } else {
    TBitmap bitmap;
    bitmap.Assign(image);
  }
  if (flags & 128) {
    TMemoryStream saved;
    image.SetWriteProgressive(flags & 2);
    image.EncodeBitmap();
    image.SaveToStream(saved);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Decode(data, size);
  } catch (const Exception&) {
    // Codec errors, stream errors and refused sizes are the expected answers to bad input.
  }
  return 0;
}
