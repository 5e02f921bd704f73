#include "gif/QxGifDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gif/QxGifData.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"

namespace vestrel {

namespace {

constexpr int32_t kMaxCodeSize = 12;
constexpr int32_t kMaxCodes = 1 << kMaxCodeSize;

// The string table. Each entry keeps the last 1 to 8 bytes of its string as one chunk and
// points (prefix) at the entry holding the string before that chunk, whose own chunk is then
// full. A string comes out back to front, one chunk copy per 8 bytes, so a short string costs
// a single copy.
constexpr int32_t kChunk = 8;

template <typename Index>
struct Dictionary {
  Index chunk[kMaxCodes][kChunk];
  uint16_t prefix[kMaxCodes];
  uint16_t length[kMaxCodes];
  Index first[kMaxCodes];

  // Bytes of the last chunk of a string of the given length.
  static int32_t LastChunk(int32_t length) { return (length - 1) % kChunk + 1; }

  void SetLiteral(int32_t code) {
    chunk[code][0] = static_cast<Index>(code);
    prefix[code] = 0;
    length[code] = 1;
    first[code] = static_cast<Index>(code);
  }

  // Entry code = the string of base followed by byte.
  void Add(int32_t code, int32_t base, Index byte) {
    const int32_t tail = LastChunk(length[base]);
    if (tail < kChunk) {
      std::memcpy(chunk[code], chunk[base], sizeof chunk[code]);
      chunk[code][tail] = byte;
      prefix[code] = prefix[base];
    } else {
      chunk[code][0] = byte;
      prefix[code] = static_cast<uint16_t>(base);
    }
    length[code] = static_cast<uint16_t>(length[base] + 1);
    first[code] = first[base];
  }

  // Writes the string of code to out[0 .. length). Up to kChunk - 1 entries after it are
  // overwritten too: out must have that much room, and they must not matter yet.
  void Expand(int32_t code, Index* out) const {
    Index* end = out + length[code];
    const int32_t tail = LastChunk(length[code]);
    std::memcpy(end - tail, chunk[code], sizeof chunk[code]);
    end -= tail;
    code = prefix[code];
    while (end > out) {
      end -= kChunk;
      std::memcpy(end, chunk[code], sizeof chunk[code]);
      code = prefix[code];
    }
  }
};

// Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th
// from 2, every 2nd from 1.
constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
constexpr int32_t kPassStep[4] = {8, 8, 4, 2};

// Where decoded rows go: collects the colour indices of the current frame row and hands
// each finished row to the target.
template <typename Index>
class RowWriter {
 public:
  RowWriter(TBitmap& target, int32_t width, int32_t height, bool interlaced,
            int32_t transparent_index, TPoint offset, const TColorTable& colors, int32_t literals)
      : target_(target),
        width_(width),
        height_(height),
        interlaced_(interlaced),
        transparent_(transparent_index),
        offset_(offset),
        direct_(target.PixelFormat() == TPixelFormat::pf24bit),
        row_(static_cast<size_t>(width) + kChunk),
        bgr_(static_cast<size_t>(literals), 0) {
    // Indices beyond the table stay black.
    const int32_t count = std::min(colors.Count(), literals);
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* e = colors.Entries() + 3 * i;
      bgr_[static_cast<size_t>(i)] = e[2] | e[1] << 8 | static_cast<uint32_t>(e[0]) << 16;
    }
    has_transparency_ = transparent_index >= 0 && transparent_index < literals;
    done_ = width <= 0 || height <= 0;
  }

  bool Done() const { return done_; }
  // The index buffer of the current row: width entries and room for a chunk beyond.
  Index* Row() { return row_.data(); }

  // Hands over the finished row and moves to the next; answers false after the last row.
  bool EndRow() {
    WriteRow(width_);
    NextRow();
    return !done_;
  }

  // Hands over the first count pixels of an unfinished row (at the end code, or when an
  // error stops the decoding).
  void EndPartialRow(int32_t count) {
    if (!done_ && count > 0) WriteRow(count);
  }

 private:
  void NextRow() {
    if (!interlaced_) {
      if (++row_index_ >= height_) done_ = true;
      return;
    }
    row_index_ += kPassStep[pass_];
    while (row_index_ >= height_) {
      if (++pass_ == 4) {
        done_ = true;
        return;
      }
      row_index_ = kPassStart[pass_];
    }
  }

  void WriteRow(int32_t count) {
    const int64_t y = int64_t{row_index_} + offset_.Y;
    if (direct_) {
      // Only the columns that fall inside the target's row.
      if (y < 0 || y >= target_.Height()) return;
      const int64_t first = std::max<int64_t>(0, -int64_t{offset_.X});
      const int64_t end = std::min<int64_t>(count, int64_t{target_.Width()} - offset_.X);
      if (first >= end) return;
      const int32_t n = static_cast<int32_t>(end - first);
      uint8_t* out = target_.ScanLine(static_cast<int32_t>(y)) + 3 * (offset_.X + first);
      const Index* in = row_.data() + first;
      const uint32_t* bgr = bgr_.data();
      if (!has_transparency_) {
        // Four-byte stores; the spare byte lands on the next pixel, written right after.
        for (int32_t i = 0; i + 1 < n; ++i, out += 3)
          std::memcpy(out, &bgr[in[i]], 4);
        Store3(out, bgr[in[n - 1]]);
      } else {
        const Index transparent = static_cast<Index>(transparent_);
        for (int32_t i = 0; i < n; ++i, out += 3)
          if (in[i] != transparent) Store3(out, bgr[in[i]]);
      }
      return;
    }
    TCanvas& canvas = target_.Canvas();
    for (int32_t i = 0; i < count; ++i) {
      const int32_t index = row_[static_cast<size_t>(i)];
      if (has_transparency_ && index == transparent_) continue;
      const uint32_t v = bgr_[static_cast<size_t>(index)];
      canvas.SetPixel(static_cast<int32_t>(offset_.X + int64_t{i}), static_cast<int32_t>(y),
                      RGB(static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)));
    }
  }

  static void Store3(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
    out[2] = static_cast<uint8_t>(v >> 16);
  }

  TBitmap& target_;
  const int32_t width_;
  const int32_t height_;
  const bool interlaced_;
  const int32_t transparent_;
  const TPoint offset_;
  const bool direct_;
  bool has_transparency_ = false;
  bool done_ = false;
  int32_t row_index_ = 0;
  int32_t pass_ = 0;
  std::vector<Index> row_;
  std::vector<uint32_t> bgr_;  // blue, green, red in the low three bytes, per index
};

}  // namespace

TDecoder::TDecoder(int32_t code_size, TStream& stream) : stream_(stream) {
  if (code_size < 2 || code_size > 9)
    throw EInvalidGraphicOperation(Format("Invalid LZW Code Size: %d", code_size));
  min_code_size_ = code_size;
  code_size_ = code_size + 1;
  clear_code_ = 1 << code_size;
  end_code_ = clear_code_ + 1;
  stream_.SetPosition(0);
}

int64_t TDecoder::MaxPixels(int64_t raster_bytes) {
  return (std::max<int64_t>(raster_bytes, 0) * 8 * kMaxCodes + kMaxCodeSize - 1) / kMaxCodeSize;
}

void TDecoder::Refill() {
  const int64_t left = stream_.Size() - stream_.Position();
  buffer_count_ = static_cast<int32_t>(std::min<int64_t>(left, kBufferSize));
  if (buffer_count_ <= 0) {
    buffer_count_ = 0;
    throw Exception("Can not read stream");
  }
  ReadGIFBytes(stream_, buffer_, buffer_count_);
  buffer_index_ = 0;
}

uint8_t TDecoder::ReadByte() {
  if (buffer_index_ >= buffer_count_) Refill();
  return buffer_[buffer_index_++];
}

int32_t TDecoder::ReadCode() {
  while (bits_left_ < code_size_) {
    bit_buffer_ |= static_cast<uint32_t>(ReadByte()) << bits_left_;
    bits_left_ += 8;
  }
  const int32_t code = static_cast<int32_t>(bit_buffer_ & ((1u << code_size_) - 1));
  bit_buffer_ >>= code_size_;
  bits_left_ -= code_size_;
  return code;
}

void TDecoder::Decode(TBitmap& target, int32_t width, int32_t height, bool interlaced,
                      int32_t transparent_index, TPoint offset, const TColorTable& colors) {
  // Literals fit a byte up to a minimum code size of 8; size 9 has 512 of them.
  if (min_code_size_ <= 8)
    Run<uint8_t>(target, width, height, interlaced, transparent_index, offset, colors);
  else
    Run<uint16_t>(target, width, height, interlaced, transparent_index, offset, colors);
}

template <typename Index>
void TDecoder::Run(TBitmap& target, int32_t width, int32_t height, bool interlaced,
                   int32_t transparent_index, TPoint offset, const TColorTable& colors) {
  auto dictionary = std::make_unique<Dictionary<Index>>();
  Dictionary<Index>& d = *dictionary;
  for (int32_t i = 0; i < clear_code_; ++i)
    d.SetLiteral(i);
  auto writer = std::make_unique<RowWriter<Index>>(target, width, height, interlaced,
                                                   transparent_index, offset, colors, clear_code_);
  RowWriter<Index>& out = *writer;
  // Strings that run over the end of a row are unpacked here first.
  auto spill = std::make_unique<Index[]>(kMaxCodes + kChunk);

  // The loop keeps its state in locals: the bit reader, the row being filled, the table.
  const int32_t clear_code = clear_code_;
  const int32_t end_code = end_code_;
  uint64_t bits = bit_buffer_;
  int32_t bit_count = bits_left_;
  Index* const row = out.Row();
  int32_t column = 0;
  bool done = out.Done();

  // Makes sure bit_count >= need. With 8 bytes in the buffer it loads as many whole bytes as
  // fit; otherwise byte by byte, refilling (and failing) only when a code needs more bytes.
  auto fill_bits = [&](int32_t need) {
    if (buffer_count_ - buffer_index_ >= 8) {
      uint64_t v;
      std::memcpy(&v, buffer_ + buffer_index_, 8);
      bits |= v << bit_count;
      buffer_index_ += (63 - bit_count) >> 3;
      bit_count |= 56;
      return;
    }
    while (bit_count < need) {
      if (buffer_index_ >= buffer_count_) Refill();
      bits |= static_cast<uint64_t>(buffer_[buffer_index_++]) << bit_count;
      bit_count += 8;
    }
  };
  auto read_code = [&]() {
    if (bit_count < code_size_) fill_bits(code_size_);
    const int32_t code = static_cast<int32_t>(bits & ((1u << code_size_) - 1));
    bits >>= code_size_;
    bit_count -= code_size_;
    return code;
  };
  // Writes the string of code at the current column, continuing on the next rows as needed.
  auto put = [&](int32_t code) {
    const int32_t length = d.length[code];
    if (length <= width - column) {
      d.Expand(code, row + column);
      column += length;
      if (column == width) {
        column = 0;
        done = !out.EndRow();
      }
      return;
    }
    Index* p = spill.get();
    d.Expand(code, p);
    int32_t left = length;
    while (left > 0 && !done) {
      const int32_t n = std::min(left, width - column);
      std::memcpy(row + column, p, sizeof(Index) * static_cast<size_t>(n));
      p += n;
      left -= n;
      column += n;
      if (column == width) {
        column = 0;
        done = !out.EndRow();
      }
    }
  };

  // The start is the state a clear code leaves.
  code_size_ = min_code_size_ + 1;
  int32_t next_code = end_code + 1;
  int32_t code_limit = 1 << code_size_;
  int32_t old_code = 0;
  bool after_clear = true;
  try {
    int32_t code = read_code();
    while (code != end_code) {
      if (code == clear_code) {
        code_size_ = min_code_size_ + 1;
        next_code = end_code + 1;
        code_limit = 1 << code_size_;
        do {
          code = read_code();
        } while (code == clear_code);
        if (code == end_code) throw EStreamError("Invalid stream format");
        after_clear = true;
      }
      if (after_clear) {
        // The first code of a table is a literal; one that is not reads as index 0.
        if (code >= next_code) code = 0;
        after_clear = false;
      } else if (code <= next_code) {
        // A code equal to next_code is the previous string plus its own first byte.
        const Index first = code < next_code ? d.first[code] : d.first[old_code];
        // A full table stays as it is until the next clear code (a deferred clear).
        if (next_code < kMaxCodes) {
          d.Add(next_code, old_code, first);
          ++next_code;
          if (next_code >= code_limit && code_size_ < kMaxCodeSize) {
            ++code_size_;
            code_limit <<= 1;
          }
        }
      } else {
        throw EStreamError("Invalid stream format");
      }
      if (!done) put(code);
      old_code = code;
      code = read_code();
    }
  } catch (...) {
    out.EndPartialRow(column);
    throw;
  }
  out.EndPartialRow(column);
  // Whole unread bytes go back to the buffer, so ReadByte and ReadCode carry on from here.
  buffer_index_ -= std::min(bit_count >> 3, buffer_index_);
  bit_buffer_ = static_cast<uint32_t>(bits & ((1u << (bit_count & 7)) - 1));
  bits_left_ = bit_count & 7;
}

}  // namespace vestrel
