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

// Reads the file at path with one read and decodes its image into bitmap. Raises Exception when
// the file cannot be read, or what DecodeImage raises.
void DecodeImageFile(const std::string& path, TBitmap& bitmap);

// Hands the dump of a decoded bitmap to sink in pieces (the size header, then row by row; the
// rows of a 24-bit bitmap straight from its memory), so that no second copy of the picture is
// made. Answers false as soon as sink does.
using TDumpSink = std::function<bool(const uint8_t* data, size_t size)>;
bool WriteDump(TBitmap& bitmap, const TDumpSink& sink);

// The whole dump in memory: of a decoded bitmap, and of the image in the file at path.
std::vector<uint8_t> DumpBitmap(TBitmap& bitmap);
std::vector<uint8_t> DumpImageFile(const std::string& path);

}  // namespace vestrel
