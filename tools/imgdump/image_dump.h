// Decoding image files through the project's decoders into the plain dump format: width and
// height as unsigned 32-bit little-endian, then the rows top first, each pixel blue, green, red,
// without row padding.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vestrel {

class TBitmap;
class TStream;

// Decodes the image in stream (from position 0) with the decoder that recognises its first
// bytes. Raises Exception "Unknown image format" when none does, or the decoder's exception.
void DecodeImage(TStream& stream, TBitmap& bitmap);

// Reads the file at path (a regular file in one read; a JPEG file straight into the graphic's
// own copy of its bytes) and decodes its image into bitmap. Raises Exception when
// the file cannot be read, or what DecodeImage raises.
void DecodeImageFile(const std::string& path, TBitmap& bitmap);

// A piece of a dump: size bytes at data.
struct TDumpPiece {
  const uint8_t* data;
  size_t size;
};

// Hands the dump of a decoded bitmap to sink in batches of pieces, in order: the size header,
// then the rows. The rows of a 24-bit bitmap come straight from its memory, so that no second
// copy of the picture is made; other rows are converted a batch at a time. The pieces of a batch
// are valid during the call. Answers false as soon as sink does.
using TDumpSink = std::function<bool(const TDumpPiece* pieces, size_t count)>;
bool WriteDump(TBitmap& bitmap, const TDumpSink& sink);

// The whole dump in memory: of a decoded bitmap, and of the image in the file at path.
std::vector<uint8_t> DumpBitmap(TBitmap& bitmap);
std::vector<uint8_t> DumpImageFile(const std::string& path);

}  // namespace vestrel
