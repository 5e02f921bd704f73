// Decoding image files through the project's decoders into the plain dump format: width and
// height as unsigned 32-bit little-endian, then the rows top first, each pixel blue, green, red,
// without row padding.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

class TBitmap;
class TStream;

// Decodes the image in stream (from position 0) with the decoder that recognises its first
// bytes. Raises Exception "Unknown image format" when none does, or the decoder's exception.
void DecodeImage(TStream& stream, TBitmap& bitmap);

// The dump of a decoded bitmap.
std::vector<uint8_t> DumpBitmap(TBitmap& bitmap);

// Reads the file at path and dumps its decoded image. Raises Exception when the file cannot be
// read, or what DecodeImage raises.
std::vector<uint8_t> DumpImageFile(const std::string& path);

}  // namespace vestrel
