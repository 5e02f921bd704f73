// Builds small PNG files for tests: chunks with their CRCs (taken from zlib, independently of
// the reader's own CRC), zlib-compressed image data, and an encoder side for the row filters
// and Adam7, so that tests can state images as plain pixels.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel::testing {

using Bytes = std::string;

inline Bytes BE32(uint32_t v) {
  return Bytes{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
               static_cast<char>(v)};
}

inline Bytes Zlib(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  out.resize(size);
  return out;
}

struct IhdrFields {
  uint32_t width = 1;
  uint32_t height = 1;
  uint8_t bit_depth = 8;
  uint8_t color_type = 2;
  uint8_t compression = 0;
  uint8_t filter = 0;
  uint8_t interlace = 0;
};

class PngBuilder {
 public:
  PngBuilder() : bytes_("\x89PNG\r\n\x1a\n", 8) {}

  // A chunk with its length field set to the data's length (or length when given) and a
  // correct CRC unless bad_crc.
  PngBuilder& Chunk(const char* type, const Bytes& data, bool bad_crc = false,
                    int64_t length = -1) {
    const Bytes type_and_data = Bytes(type, 4) + data;
    uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(type_and_data.data()),
                                    static_cast<uInt>(type_and_data.size())));
    if (bad_crc) crc ^= 1;
    bytes_ +=
        BE32(static_cast<uint32_t>(length < 0 ? data.size() : length)) + type_and_data + BE32(crc);
    return *this;
  }
  PngBuilder& Ihdr(const IhdrFields& f) { return Chunk("IHDR", IhdrData(f)); }
  PngBuilder& Plte(const std::vector<uint32_t>& rgb) {
    Bytes data;
    for (uint32_t c : rgb)
      data += Bytes{char(c >> 16), char(c >> 8), char(c)};
    return Chunk("PLTE", data);
  }
  // Image data: the filtered rows (filter byte included), compressed.
  PngBuilder& Idat(const Bytes& filtered) { return Chunk("IDAT", Zlib(filtered)); }
  PngBuilder& Iend() { return Chunk("IEND", ""); }
  PngBuilder& Raw(const Bytes& bytes) {
    bytes_ += bytes;
    return *this;
  }

  const Bytes& bytes() const { return bytes_; }

  static Bytes IhdrData(const IhdrFields& f) {
    return BE32(f.width) + BE32(f.height) +
           Bytes{char(f.bit_depth), char(f.color_type), char(f.compression), char(f.filter),
                 char(f.interlace)};
  }

 private:
  Bytes bytes_;
};

inline int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Filters one row (encoder side) against the previous row (empty for a first row).
inline Bytes FilterRow(int type, const Bytes& row, const Bytes& prev, int bpp) {
  Bytes out(1, static_cast<char>(type));
  auto at = [](const Bytes& r, int64_t i) -> int {
    return i >= 0 && i < static_cast<int64_t>(r.size()) ? static_cast<uint8_t>(r[i]) : 0;
  };
  for (int64_t i = 0; i < static_cast<int64_t>(row.size()); ++i) {
    const int x = at(row, i), a = at(row, i - bpp), b = at(prev, i), c = at(prev, i - bpp);
    int predicted = 0;
    switch (type) {
      case 1:
        predicted = a;
        break;
      case 2:
        predicted = b;
        break;
      case 3:
        predicted = (a + b) / 2;
        break;
      case 4:
        predicted = Paeth(a, b, c);
        break;
      default:
        break;
    }
    out += static_cast<char>((x - predicted) & 0xFF);
  }
  return out;
}

// Filters whole rows, cycling through the given filter types row by row.
inline Bytes FilterRows(const std::vector<Bytes>& rows, int bpp, const std::vector<int>& types) {
  Bytes out, prev;
  for (size_t y = 0; y < rows.size(); ++y) {
    out += FilterRow(types[y % types.size()], rows[y], prev, bpp);
    prev = rows[y];
  }
  return out;
}

}  // namespace vestrel::testing

namespace vestrel::testing {

// An image as pixel values of bits_per_pixel bits each (samples concatenated, most significant
// first, as a row stores them).
struct PixelImage {
  int bits_per_pixel = 8;
  std::vector<std::vector<uint64_t>> rows;  // [y][x]
  int width() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
  int height() const { return static_cast<int>(rows.size()); }
};

inline Bytes PackRow(const std::vector<uint64_t>& pixels, int bits) {
  Bytes out((pixels.size() * bits + 7) / 8, '\0');
  size_t bit = 0;
  for (uint64_t v : pixels) {
    for (int k = bits - 1; k >= 0; --k, ++bit)
      if ((v >> k) & 1) out[bit / 8] = static_cast<char>(out[bit / 8] | (0x80 >> (bit % 8)));
  }
  return out;
}

// The filtered image data, non-interlaced or Adam7, filter types cycling per row.
inline Bytes EncodeImage(const PixelImage& image, bool interlaced, const std::vector<int>& types) {
  const int bpp = image.bits_per_pixel / 8 < 1 ? 1 : image.bits_per_pixel / 8;
  if (!interlaced) {
    std::vector<Bytes> rows;
    for (const auto& r : image.rows)
      rows.push_back(PackRow(r, image.bits_per_pixel));
    return FilterRows(rows, bpp, types);
  }
  static const int kPass[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                                  {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
  Bytes out;
  for (const auto& p : kPass) {
    std::vector<Bytes> rows;
    for (int y = p[0]; y < image.height(); y += p[1]) {
      std::vector<uint64_t> sub;
      for (int x = p[2]; x < image.width(); x += p[3])
        sub.push_back(image.rows[y][x]);
      if (!sub.empty()) rows.push_back(PackRow(sub, image.bits_per_pixel));
    }
    out += FilterRows(rows, bpp, types);
  }
  return out;
}

}  // namespace vestrel::testing
