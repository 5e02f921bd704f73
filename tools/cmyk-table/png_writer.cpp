#include "png_writer.h"

#include <zlib.h>

#include <cstdlib>
#include <stdexcept>

namespace vestrel::cmyk_table {

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  PutBE32(out, static_cast<uint32_t>(crc));
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// The row filtered with each of the five filters; the one with the smallest sum of absolute
// (signed) values is kept, the usual heuristic.
std::vector<uint8_t> FilterRow(const uint8_t* row, const uint8_t* above, size_t bytes) {
  constexpr size_t bpp = 3;
  std::vector<uint8_t> best;
  long best_cost = -1;
  for (int filter = 0; filter < 5; ++filter) {
    std::vector<uint8_t> out(bytes + 1);
    out[0] = static_cast<uint8_t>(filter);
    long cost = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const int a = i >= bpp ? row[i - bpp] : 0;
      const int b = above ? above[i] : 0;
      const int c = above && i >= bpp ? above[i - bpp] : 0;
      int predicted = 0;
      switch (filter) {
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
      }
      const auto v = static_cast<uint8_t>(row[i] - predicted);
      out[i + 1] = v;
      cost += v < 128 ? v : 256 - v;
    }
    if (best_cost < 0 || cost < best_cost) {
      best_cost = cost;
      best.swap(out);
    }
  }
  return best;
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbPicture& picture,
                               const std::vector<std::pair<std::string, std::string>>& text) {
  const size_t row_bytes = static_cast<size_t>(picture.width) * 3;
  std::vector<uint8_t> filtered;
  for (uint32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.pixels.data() + y * row_bytes;
    const std::vector<uint8_t> f = FilterRow(row, y ? row - row_bytes : nullptr, row_bytes);
    filtered.insert(filtered.end(), f.begin(), f.end());
  }
  uLongf packed_size = compressBound(static_cast<uLong>(filtered.size()));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, filtered.data(), static_cast<uLong>(filtered.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib compression failed");
  packed.resize(packed_size);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE32(header, picture.width);
  PutBE32(header, picture.height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive, no interlace
  PutChunk(out, "IHDR", header);
  for (const auto& [keyword, value] : text) {
    std::vector<uint8_t> data(keyword.begin(), keyword.end());
    data.push_back(0);
    data.insert(data.end(), value.begin(), value.end());
    PutChunk(out, "tEXt", data);
  }
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace vestrel::cmyk_table
