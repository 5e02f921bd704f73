#include "image_dump.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "imaging/uImgUtils.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The bytes of the file at path: a regular file in one read of its size, anything else (a
// pipe, a device) in portions until its end.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Exception("Cannot open " + path + ": " + std::strerror(errno));
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  const uintmax_t expected = regular ? std::filesystem::file_size(path, error) : 0;
  std::vector<uint8_t> bytes;
  size_t got = 0;
  if (regular && !error) {
    bytes.resize(static_cast<size_t>(expected));
    got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  } else {
    constexpr size_t kPortion = size_t{1} << 20;
    for (size_t n = kPortion; n == kPortion; got += n) {
      bytes.resize(got + kPortion);
      n = std::fread(bytes.data() + got, 1, kPortion, file.get());
    }
  }
  if (std::ferror(file.get())) throw Exception("Cannot read " + path);
  bytes.resize(got);
  return bytes;
}

void PutLE32(uint8_t* out, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out[k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

void DecodeImage(TStream& stream, TBitmap& bitmap) {
  if (!LoadImageToBitmap(stream, bitmap)) throw Exception("Unknown image format");
}

void DecodeImageFile(const std::string& path, TBitmap& bitmap) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  DecodeImage(stream, bitmap);
}

bool WriteDump(TBitmap& bitmap, const TDumpSink& sink) {
  const int32_t width = bitmap.Width();
  const int32_t height = bitmap.Height();
  uint8_t header[8];
  PutLE32(header, static_cast<uint32_t>(width));
  PutLE32(header + 4, static_cast<uint32_t>(height));
  if (!sink(header, sizeof header)) return false;
  if (width == 0) return true;
  const size_t row_size = static_cast<size_t>(width) * 3;
  const TPixelFormat format = bitmap.PixelFormat();
  const bool direct = format == TPixelFormat::pf24bit;
  const std::vector<TPaletteEntry>& colors = bitmap.ColorTable();
  std::vector<uint8_t> row(direct ? 0 : row_size);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixels = std::as_const(bitmap).ScanLine(y);
    if (format == TPixelFormat::pf8bit) {
      for (int32_t x = 0; x < width; ++x) {
        const TPaletteEntry& entry = colors[pixels[x]];  // 8-bit tables have 256 entries
        row[3 * x] = entry.Blue;
        row[3 * x + 1] = entry.Green;
        row[3 * x + 2] = entry.Red;
      }
      pixels = row.data();
    } else if (!direct) {
      for (int32_t x = 0; x < width; ++x) {
        const TColor color = bitmap.GetPixel(x, y);
        row[3 * x] = GetBValue(color);
        row[3 * x + 1] = GetGValue(color);
        row[3 * x + 2] = GetRValue(color);
      }
      pixels = row.data();
    }
    if (!sink(pixels, row_size)) return false;
  }
  return true;
}

std::vector<uint8_t> DumpBitmap(TBitmap& bitmap) {
  std::vector<uint8_t> out;
  WriteDump(bitmap, [&](const uint8_t* data, size_t size) {
    out.insert(out.end(), data, data + size);
    return true;
  });
  return out;
}

std::vector<uint8_t> DumpImageFile(const std::string& path) {
  TBitmap bitmap;
  DecodeImageFile(path, bitmap);
  return DumpBitmap(bitmap);
}

}  // namespace vestrel
