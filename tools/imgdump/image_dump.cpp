#include "image_dump.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "imaging/uImgUtils.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

void DecodeImage(TStream& stream, TBitmap& bitmap) {
  if (!LoadImageToBitmap(stream, bitmap)) throw Exception("Unknown image format");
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
