// Test helpers: GIF files and LZW code streams built byte by byte.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vestrel::testing {

using Bytes = std::vector<uint8_t>;

// Packs codes least significant bit first, each in the width given.
class CodeWriter {
 public:
  void Put(int code, int width) {
    for (int i = 0; i < width; ++i) {
      if (bit_ == 0) bytes_.push_back(0);
      if (code >> i & 1) bytes_.back() |= static_cast<uint8_t>(1 << bit_);
      bit_ = (bit_ + 1) % 8;
    }
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int bit_ = 0;
};

// A plain LZW encoder for GIF: a clear code first, the end code last. When the table is full,
// it either sends a clear code (the usual way) or goes on with the full table (a deferred
// clear).
inline Bytes LzwEncode(const Bytes& indices, int min_code_size, bool clear_when_full = true) {
  const int clear = 1 << min_code_size, end = clear + 1;
  CodeWriter out;
  std::map<std::pair<int, int>, int> table;
  int size = min_code_size + 1, next = end + 1;
  out.Put(clear, size);
  int prefix = -1;
  for (uint8_t c : indices) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    const auto found = table.find({prefix, c});
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.Put(prefix, size);
    if (next < 4096) {
      table[{prefix, c}] = next++;
      if (next > (1 << size) && size < 12) ++size;
    } else if (clear_when_full) {
      out.Put(clear, size);
      table.clear();
      size = min_code_size + 1;
      next = end + 1;
    }
    prefix = c;
  }
  if (prefix >= 0) out.Put(prefix, size);
  // The decoder widens as soon as the next free code reaches the limit; so does the encoder
  // (one code later, as above): the end code goes out at the width in force.
  if (next == (1 << size) && size < 12) ++size;
  out.Put(end, size);
  return out.bytes();
}

// The densest LZW data there is (minimum code size 2, every pixel index 0): after the clear
// code and a literal, each code is the one about to be defined, so strings grow by one pixel
// per code until the table is full; then the longest string (4091 pixels) is repeated at 12
// bits a code, the table kept full (a deferred clear). Stops, with the end code, once at least
// `pixels` pixels are out.
inline Bytes LzwBomb(int64_t pixels) {
  CodeWriter out;
  int size = 3, next = 6;
  out.Put(4, size);
  out.Put(0, size);
  int64_t written = 1, length = 1;
  while (written < pixels) {
    if (next < 4096) {
      out.Put(next, size);
      ++length;
      if (++next >= (1 << size) && size < 12) ++size;
    } else {
      out.Put(4095, 12);
    }
    written += length;
  }
  out.Put(5, size);
  return out.bytes();
}

// count copies of block.
inline Bytes Repeated(const Bytes& block, size_t count) {
  Bytes out;
  out.reserve(block.size() * count);
  for (size_t i = 0; i < count; ++i)
    out.insert(out.end(), block.begin(), block.end());
  return out;
}

// Cuts data into sub-blocks of at most 255 bytes and adds the terminating empty block.
inline Bytes SubBlocks(const Bytes& data) {
  Bytes out;
  for (size_t i = 0; i < data.size(); i += 255) {
    const size_t n = std::min<size_t>(255, data.size() - i);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(i),
               data.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

// A GIF file assembled block by block.
class GifBuilder {
 public:
  // The header and the logical screen; a non-empty table becomes the global table (its size
  // is rounded up to a power of two, at least 2 entries).
  GifBuilder(int width, int height, const std::vector<uint32_t>& global_rgb = {}) {
    const std::string signature = "GIF89a";
    bytes_.assign(signature.begin(), signature.end());
    Word(width);
    Word(height);
    const int bits = TableBits(global_rgb.size());
    bytes_.push_back(global_rgb.empty() ? 0 : static_cast<uint8_t>(0x80 | (bits - 1)));
    bytes_.push_back(0);  // background
    bytes_.push_back(0);  // aspect
    if (!global_rgb.empty()) Table(global_rgb, bits);
  }

  GifBuilder& Raw(const Bytes& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }

  GifBuilder& ControlExtension(int delay, int transparent_index, bool transparent) {
    return Raw({0x21, 0xF9, 4, static_cast<uint8_t>(transparent ? 1 : 0),
                static_cast<uint8_t>(delay), static_cast<uint8_t>(delay >> 8),
                static_cast<uint8_t>(transparent_index), 0});
  }

  GifBuilder& Comment(const std::vector<std::string>& lines) {
    Raw({0x21, 0xFE});
    for (const std::string& line : lines) {
      bytes_.push_back(static_cast<uint8_t>(line.size()));
      bytes_.insert(bytes_.end(), line.begin(), line.end());
    }
    return Raw({0});
  }

  GifBuilder& PlainText(int left, int top, int width, int height, int cell_width, int cell_height,
                        int foreground, int background, const std::vector<std::string>& lines) {
    Raw({0x21, 0x01, 12});
    Word(left);
    Word(top);
    Word(width);
    Word(height);
    Raw({static_cast<uint8_t>(cell_width), static_cast<uint8_t>(cell_height),
         static_cast<uint8_t>(foreground), static_cast<uint8_t>(background)});
    for (const std::string& line : lines) {
      bytes_.push_back(static_cast<uint8_t>(line.size()));
      bytes_.insert(bytes_.end(), line.begin(), line.end());
    }
    return Raw({0});
  }

  // An image whose raster is the given LZW code bytes.
  GifBuilder& ImageWithCodes(int left, int top, int width, int height, const Bytes& codes,
                             int min_code_size, bool interlaced = false,
                             const std::vector<uint32_t>& local_rgb = {}) {
    bytes_.push_back(0x2C);
    Word(left);
    Word(top);
    Word(width);
    Word(height);
    const int bits = TableBits(local_rgb.size());
    uint8_t flags = interlaced ? 0x40 : 0;
    if (!local_rgb.empty()) flags |= static_cast<uint8_t>(0x80 | (bits - 1));
    bytes_.push_back(flags);
    if (!local_rgb.empty()) Table(local_rgb, bits);
    bytes_.push_back(static_cast<uint8_t>(min_code_size));
    return Raw(SubBlocks(codes));
  }

  // An image of the given colour indices (row by row, in file order).
  GifBuilder& Image(int left, int top, int width, int height, const Bytes& indices,
                    int min_code_size = 2, bool interlaced = false,
                    const std::vector<uint32_t>& local_rgb = {}) {
    return ImageWithCodes(left, top, width, height, LzwEncode(indices, min_code_size),
                          min_code_size, interlaced, local_rgb);
  }

  Bytes Finish() {
    Bytes out = bytes_;
    out.push_back(0x3B);
    return out;
  }
  const Bytes& SoFar() const { return bytes_; }

 private:
  static int TableBits(size_t entries) {
    int bits = 1;
    while ((size_t{1} << bits) < entries)
      ++bits;
    return bits;
  }
  void Word(int v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Table(const std::vector<uint32_t>& rgb, int bits) {
    for (size_t i = 0; i < (size_t{1} << bits); ++i) {
      const uint32_t c = i < rgb.size() ? rgb[i] : 0;
      Raw({static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    }
  }

  Bytes bytes_;
};

}  // namespace vestrel::testing
