#include "image_dump.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "imaging/uPng.h"
#include "jpeg/jpeg_image.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

void DecodePng(TStream& stream, TBitmap& bitmap) {
  TPngFile png;
  png.OpenStream(stream);
  png.ConvertToBitmap(bitmap);
}

// JPEG files start with a start-of-image marker followed by another marker.
bool IsJpegStream(TStream& stream) {
  uint8_t start[3];
  return stream.Read(start, 3) == 3 && start[0] == 0xFF && start[1] == 0xD8 && start[2] == 0xFF;
}

// As the image loader does it: the graphic reads the file, and assigning it to the bitmap
// decodes it.
void DecodeJpeg(TStream& stream, TBitmap& bitmap) {
  TJpegImage image;
  image.LoadFromStream(stream);
  bitmap.Assign(image);
}

struct TImageDecoder {
  const char* Name;
  // Looks at the first bytes from position 0; may move the position.
  bool (*Recognise)(TStream& stream);
  // Decodes the stream, positioned at 0.
  void (*Decode)(TStream& stream, TBitmap& bitmap);
};

// One entry per format, tried in order.
const TImageDecoder kDecoders[] = {
    {"PNG", IsPngStream, DecodePng},
    {"JPEG", IsJpegStream, DecodeJpeg},
};

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

void DecodeImage(TStream& stream, TBitmap& bitmap) {
  for (const TImageDecoder& decoder : kDecoders) {
    stream.SetPosition(0);
    bool recognised = false;
    try {
      recognised = decoder.Recognise(stream);
    } catch (const Exception&) {
      recognised = false;
    }
    if (!recognised) continue;
    stream.SetPosition(0);
    decoder.Decode(stream, bitmap);
    return;
  }
  throw Exception("Unknown image format");
}

std::vector<uint8_t> DumpBitmap(TBitmap& bitmap) {
  const int32_t width = bitmap.GetWidth();
  const int32_t height = bitmap.GetHeight();
  std::vector<uint8_t> out;
  out.reserve(8 + static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  PutLE32(out, static_cast<uint32_t>(width));
  PutLE32(out, static_cast<uint32_t>(height));
  if (width == 0) return out;
  for (int32_t y = 0; y < height; ++y) {
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
      const uint8_t* row = bitmap.ScanLine(y);
      out.insert(out.end(), row, row + 3 * static_cast<size_t>(width));
    } else {
      for (int32_t x = 0; x < width; ++x) {
        const TColor color = bitmap.GetPixel(x, y);
        out.push_back(GetBValue(color));
        out.push_back(GetGValue(color));
        out.push_back(GetRValue(color));
      }
    }
  }
  return out;
}

std::vector<uint8_t> DumpImageFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Exception("Cannot open " + path + ": " + std::strerror(errno));
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  if (file.bad()) throw Exception("Cannot read " + path);
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  TBitmap bitmap;
  DecodeImage(stream, bitmap);
  return DumpBitmap(bitmap);
}

}  // namespace vestrel
