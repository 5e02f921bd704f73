#include "gif/QxGifDecoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "gif/GifPaletteRows.h"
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
// a single copy; an entry is made from its base's with one chunk copy too.
constexpr int32_t kChunk = 8;

template <typename Index>
struct Dictionary {
  // All an entry needs in one place: most codes touch just the entry and its base.
  struct alignas(16) Entry {
    Index chunk[kChunk];
    uint16_t prefix;
    uint16_t length;
    Index first;
  };
  Entry entries[kMaxCodes];

  // The length given to the clear and end codes, longer than any row: the test for a string
  // that fits the row sends them off the common path.
  static constexpr uint16_t kSpecial = 0xFFFF;

  void SetLiteral(int32_t code) {
    Entry& e = entries[code];
    std::memset(e.chunk, 0, sizeof e.chunk);
    e.chunk[0] = static_cast<Index>(code);
    e.prefix = 0;
    e.length = 1;
    e.first = static_cast<Index>(code);
  }

  // Entry code = the string of base followed by byte: a copy of the base's entry with the byte
  // after its last chunk. When that chunk is full, the new entry starts a chunk of its own
  // after it (the copied bytes beyond the first are then left over, never read as part of the
  // string).
  void Add(int32_t code, int32_t base, Index byte) {
    Entry& e = entries[code];
    e = entries[base];
    // A string of length n has n % kChunk bytes in its last chunk, or a full one.
    const uint32_t at = e.length % kChunk;
    e.chunk[at] = byte;
    if (at == 0) e.prefix = static_cast<uint16_t>(base);
    ++e.length;
  }

  // Writes the string of code to out[0 .. length). Up to kChunk - 1 entries after it are
  // overwritten too: out must have that much room, and they must not matter yet.
  void Expand(int32_t code, Index* out) const {
    const Entry* e = &entries[code];
    // The last chunk holds 1 to kChunk bytes; the ones before it are full.
    Index* end = out + ((e->length - 1u) & ~uint32_t{kChunk - 1});
    std::memcpy(end, e->chunk, sizeof e->chunk);
    while (end > out) {
      e = &entries[e->prefix];
      end -= kChunk;
      std::memcpy(end, e->chunk, sizeof e->chunk);
    }
  }
};

uint32_t ColorBgr(TColor color) {
  return GetBValue(color) | GetGValue(color) << 8 | static_cast<uint32_t>(GetRValue(color)) << 16;
}

void Store3(uint8_t* out, uint32_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v >> 16);
}

// The columns [first, end) of frame row y that fall inside a 24-bit target, as a span of its
// row; none when they all fall outside.
struct TargetSpan {
  uint8_t* out = nullptr;
  int32_t first = 0;  // frame column of out
  int32_t count = 0;
};

TargetSpan SpanInTarget(TBitmap& target, TPoint offset, int64_t y, int32_t first, int32_t end) {
  if (y < 0 || y >= target.Height()) return {};
  const int64_t from = std::max<int64_t>(first, -int64_t{offset.X});
  const int64_t to = std::min<int64_t>(end, int64_t{target.Width()} - offset.X);
  if (from >= to) return {};
  return {target.ScanLine(static_cast<int32_t>(y)) + 3 * (offset.X + from),
          static_cast<int32_t>(from), static_cast<int32_t>(to - from)};
}

}  // namespace

// The frame's rows in the order the data gives them: top to bottom, or in four interlaced
// passes (every 8th row from 0, every 8th from 4, every 4th from 2, every 2nd from 1); and how
// much of the current row has been handed to the target.
class TFrameRowOrder {
 public:
  TFrameRowOrder(int32_t width, int32_t height, bool interlaced)
      : width_(width), height_(height), interlaced_(interlaced), done_(width <= 0 || height <= 0) {}

  int32_t Width() const { return width_; }
  // Answers true once every row has come.
  bool Done() const { return done_; }
  int32_t Row() const { return row_; }

  void Next() {
    columns_written = 0;
    if (!interlaced_) {
      if (++row_ >= height_) done_ = true;
      return;
    }
    static constexpr int32_t kPassStart[4] = {0, 4, 2, 1};
    static constexpr int32_t kPassStep[4] = {8, 8, 4, 2};
    row_ += kPassStep[pass_];
    while (row_ >= height_) {
      if (++pass_ == 4) {
        done_ = true;
        return;
      }
      row_ = kPassStart[pass_];
    }
  }

  // The first columns of the current row that the target has been given.
  int32_t columns_written = 0;

 private:
  const int32_t width_;
  const int32_t height_;
  const bool interlaced_;
  bool done_;
  int32_t row_ = 0;
  int32_t pass_ = 0;
};

namespace {

// Gives the background to the frame's pixels that the target has not been given: the rest of
// the current row and every row still to come.
void FillUnwritten(TBitmap& target, TFrameRowOrder& rows, TPoint offset, TColor background) {
  const bool direct = target.PixelFormat() == TPixelFormat::pf24bit;
  const uint32_t bgr = ColorBgr(background);
  for (; !rows.Done(); rows.Next()) {
    const int64_t y = int64_t{rows.Row()} + offset.Y;
    if (!direct) {
      for (int32_t x = rows.columns_written; x < rows.Width(); ++x)
        target.SetPixel(static_cast<int32_t>(offset.X + int64_t{x}), static_cast<int32_t>(y),
                        background);
      continue;
    }
    const TargetSpan span = SpanInTarget(target, offset, y, rows.columns_written, rows.Width());
    for (int32_t i = 0; i < span.count; ++i)
      Store3(span.out + 3 * i, bgr);
  }
}

// Where decoded rows go: collects the colour indices of the current frame row and hands
// each finished row to the target.
template <typename Index>
class RowWriter {
 public:
  RowWriter(TBitmap& target, TFrameRowOrder& rows, int32_t transparent_index, TPoint offset,
            const TColorTable& colors, int32_t literals, std::optional<TColor> background)
      : target_(target),
        rows_(rows),
        transparent_(transparent_index),
        offset_(offset),
        direct_(target.PixelFormat() == TPixelFormat::pf24bit),
        row_(static_cast<size_t>(rows.Width()) + kChunk),
        bgr_(static_cast<size_t>(literals), 0) {
    // Indices beyond the table stay black.
    const int32_t count = std::min(colors.Count(), literals);
    for (int32_t i = 0; i < count; ++i) {
      const uint8_t* e = colors.Entries() + 3 * i;
      bgr_[static_cast<size_t>(i)] = e[2] | e[1] << 8 | static_cast<uint32_t>(e[0]) << 16;
    }
    has_transparency_ = transparent_index >= 0 && transparent_index < literals;
    // On a background, transparent pixels are simply pixels of its colour.
    if (has_transparency_ && background) {
      bgr_[static_cast<size_t>(transparent_index)] = ColorBgr(*background);
      has_transparency_ = false;
    }
    // Frames of few colours (screenshots, drawings) go sixteen pixels a step.
    if (sizeof(Index) == 1 && direct_ && !has_transparency_ && literals <= 16 &&
        CanPutSmallPaletteRows()) {
      stream_ = int64_t{target.RowBytes()} * target.Height() >= kStreamedBytes;
      small_palette_ = std::make_unique<TSmallPalette>();
      for (int32_t i = 0; i < literals; ++i) {
        const uint32_t v = bgr_[static_cast<size_t>(i)];
        small_palette_->Blue[i] = static_cast<uint8_t>(v);
        small_palette_->Green[i] = static_cast<uint8_t>(v >> 8);
        small_palette_->Red[i] = static_cast<uint8_t>(v >> 16);
      }
    }
  }

  bool Done() const { return rows_.Done(); }
  // The index buffer of the current row: width entries and room for a chunk beyond.
  Index* Row() { return row_.data(); }

  // Hands over the finished row and moves to the next; answers false after the last row. (Kept
  // out of the decoding loop, which needs its registers for itself.)
  [[gnu::noinline]] bool EndRow() {
    WriteRow(rows_.Width());
    rows_.Next();
    return !rows_.Done();
  }

  // Hands over the first count pixels of an unfinished row (at the end code, or when an
  // error stops the decoding).
  void EndPartialRow(int32_t count) {
    if (rows_.Done() || count <= 0) return;
    WriteRow(count);
    rows_.columns_written = count;
  }

 private:
  void WriteRow(int32_t count) {
    const int64_t y = int64_t{rows_.Row()} + offset_.Y;
    if (direct_) {
      // Only the columns that fall inside the target's row.
      const TargetSpan span = SpanInTarget(target_, offset_, y, 0, count);
      if (span.count == 0) return;
      const int32_t n = span.count;
      uint8_t* out = span.out;
      const Index* in = row_.data() + span.first;
      const uint32_t* bgr = bgr_.data();
      if (!has_transparency_) {
        // Four-byte stores; the spare byte lands on the next pixel, written right after. The
        // last pixel's may not pass the row's end.
        int32_t i = 0;
        if constexpr (sizeof(Index) == 1) {
          if (small_palette_) {
            i = PutSmallPaletteRow(in, n - 1, *small_palette_, out, stream_);
            out += 3 * i;
          }
        }
        for (; i + 4 < n; i += 4, out += 12) {
          std::memcpy(out, &bgr[in[i]], 4);
          std::memcpy(out + 3, &bgr[in[i + 1]], 4);
          std::memcpy(out + 6, &bgr[in[i + 2]], 4);
          std::memcpy(out + 9, &bgr[in[i + 3]], 4);
        }
        for (; i + 1 < n; ++i, out += 3)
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

  TBitmap& target_;
  TFrameRowOrder& rows_;
  const int32_t transparent_;
  const TPoint offset_;
  const bool direct_;
  bool has_transparency_ = false;
  std::vector<Index> row_;
  std::vector<uint32_t> bgr_;  // blue, green, red in the low three bytes, per index
  std::unique_ptr<TSmallPalette> small_palette_;  // for at most 16 colours, where it can be used
  // Targets of this size or more are written past the caches (several times the size of a
  // processor's own cache).
  static constexpr int64_t kStreamedBytes = int64_t{4} << 20;
  bool stream_ = false;
};

// Writes the string of code at the end of the current row (remaining entries before its end)
// and on the next rows as needed; answers the entries then left in the row (0 once every row
// is done). For strings that do not fit before the row's end.
template <typename Index>
int32_t PutAcrossRows(const Dictionary<Index>& d, int32_t code, int32_t remaining, int32_t width,
                      Index* spill, RowWriter<Index>& out) {
  if (out.Done()) return 0;
  d.Expand(code, spill);
  Index* const row_end = out.Row() + width;
  const Index* p = spill;
  for (int32_t left = d.entries[code].length; left > 0;) {
    const int32_t n = std::min(left, remaining);
    std::memcpy(row_end - remaining, p, sizeof(Index) * static_cast<size_t>(n));
    p += n;
    left -= n;
    remaining -= n;
    if (remaining == 0) {
      if (!out.EndRow()) return 0;
      remaining = width;
    }
  }
  return remaining;
}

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
                      int32_t transparent_index, TPoint offset, const TColorTable& colors,
                      std::optional<TColor> background) {
  TFrameRowOrder rows(width, height, interlaced);
  try {
    // Literals fit a byte up to a minimum code size of 8; size 9 has 512 of them.
    if (min_code_size_ <= 8)
      Run<uint8_t>(target, rows, transparent_index, offset, colors, background);
    else
      Run<uint16_t>(target, rows, transparent_index, offset, colors, background);
  } catch (...) {
    if (background) FillUnwritten(target, rows, offset, *background);
    throw;
  }
  if (background) FillUnwritten(target, rows, offset, *background);
}

TDecoder::BitFill TDecoder::FillBits(uint64_t bits, int32_t count, int32_t need) {
  if (buffer_count_ - buffer_index_ >= 8) {
    // As many whole bytes as fit.
    uint64_t v;
    std::memcpy(&v, buffer_ + buffer_index_, 8);
    buffer_index_ += (63 - count) >> 3;
    return {bits | v << count, count | 56};
  }
  // Byte by byte near the end of the buffer, refilling (and failing) only when a code needs
  // more bytes.
  while (count < need) {
    if (buffer_index_ >= buffer_count_) Refill();
    bits |= static_cast<uint64_t>(buffer_[buffer_index_++]) << count;
    count += 8;
  }
  return {bits, count};
}

template <typename Index>
void TDecoder::Run(TBitmap& target, TFrameRowOrder& rows, int32_t transparent_index, TPoint offset,
                   const TColorTable& colors, std::optional<TColor> background) {
  const int32_t width = rows.Width();
  using Table = Dictionary<Index>;
  auto dictionary = std::make_unique<Table>();
  Table& d = *dictionary;
  for (int32_t i = 0; i < clear_code_; ++i)
    d.SetLiteral(i);
  d.entries[clear_code_].length = Table::kSpecial;
  d.entries[end_code_].length = Table::kSpecial;
  auto writer = std::make_unique<RowWriter<Index>>(target, rows, transparent_index, offset, colors,
                                                   clear_code_, background);
  RowWriter<Index>& out = *writer;
  // Strings that run over the end of a row are unpacked here first.
  auto spill = std::make_unique<Index[]>(kMaxCodes + kChunk);

  // The loop keeps its state in locals, so that it can stay in registers: the bit reader, the
  // table's size, the room left in the row. Slow paths take and answer values.
  const int32_t clear_code = clear_code_;
  const int32_t end_code = end_code_;
  uint64_t bits = bit_buffer_;
  int32_t bit_count = bits_left_;
  int32_t code_size = min_code_size_ + 1;
  uint32_t code_mask = (1u << code_size) - 1;
  int32_t next_code = end_code + 1;
  int32_t old_code = 0;
  // The row is filled up to row_end - remaining; remaining is 0 once every row is done.
  Index* const row_end = out.Row() + width;
  int32_t remaining = out.Done() ? 0 : width;

  // The unread bytes of the read-ahead buffer, kept in locals too; FillBits and Refill work
  // on the members.
  const uint8_t* in = buffer_ + buffer_index_;
  const uint8_t* in_end = buffer_ + buffer_count_;
  auto read_code = [&]() {
    if (bit_count < code_size) {
      buffer_index_ = static_cast<int32_t>(in - buffer_);
      const BitFill fill = FillBits(bits, bit_count, code_size);
      bits = fill.bits;
      bit_count = fill.count;
      in = buffer_ + buffer_index_;
      in_end = buffer_ + buffer_count_;
    }
    const int32_t code = static_cast<int32_t>(bits & code_mask);
    bits >>= code_size;
    bit_count -= code_size;
    return code;
  };
  // Writes the string of code after what the row holds. A string shorter than the room left
  // is unpacked in place; its chunk copies may run up to kChunk - 1 entries further, inside
  // the row buffer's spare room, where the next strings go.
  auto put = [&](int32_t code) {
    const int32_t length = d.entries[code].length;
    if (length < remaining) {
      d.Expand(code, row_end - remaining);
      remaining -= length;
    } else {
      remaining = PutAcrossRows(d, code, remaining, width, spill.get(), out);
    }
  };
  // Entry next_code = the string of old_code followed by byte; codes widen when the table
  // reaches the next power of two, up to 12 bits. A full table stays as it is until the next
  // clear code (a deferred clear).
  auto add = [&](Index byte) {
    if (next_code == kMaxCodes) return;
    d.Add(next_code, old_code, byte);
    if (++next_code == static_cast<int32_t>(code_mask) + 1 && code_size < kMaxCodeSize) {
      ++code_size;
      code_mask = (1u << code_size) - 1;
    }
  };
  // After a clear code (any number of them), the table restarts with a literal; one that is
  // not reads as index 0. No entry is made for it.
  auto restart = [&](int32_t code) {
    code_size = min_code_size_ + 1;
    code_mask = (1u << code_size) - 1;
    next_code = end_code + 1;
    while (code == clear_code)
      code = read_code();
    if (code == end_code) throw EStreamError("Invalid stream format");
    if (code >= next_code) code = 0;
    put(code);
    old_code = code;
  };

  try {
    // The start is the state a clear code leaves, but the end code may come at once.
    int32_t code = read_code();
    if (code != end_code) {
      restart(code);
      for (;;) {
        // Any code, taking every path there is.
        code = read_code();
        if (code >= next_code) {
          // The string not yet in the table: the previous one plus its own first byte.
          if (code > next_code) throw EStreamError("Invalid stream format");
          add(d.entries[old_code].first);
          put(code);
        } else {
          const typename Table::Entry& entry = d.entries[code];
          if (entry.length == Table::kSpecial) {
            if (code == end_code) break;
            restart(code);
            continue;
          }
          put(code);
          add(entry.first);
        }
        old_code = code;
        // Then as many codes as take the common path: a known string that fits the row,
        // from buffered bytes. This loop calls nothing, so that its state can stay in
        // registers. It tops the reader up to 56 or more bits for every code, whether the
        // code needs them or not (a branch on the bits left would go either way
        // unpredictably), and leaves the first code it cannot take unread for the loop above.
        while (in_end - in >= 8) {
          uint64_t v;
          std::memcpy(&v, in, 8);
          const uint64_t topped = bits | v << bit_count;
          code = static_cast<int32_t>(topped & code_mask);
          if (code >= next_code) break;
          const typename Table::Entry& entry = d.entries[code];
          if (entry.length >= remaining) break;
          bits = topped >> code_size;
          in += (63 - bit_count) >> 3;
          bit_count = (bit_count | 56) - code_size;
          d.Expand(code, row_end - remaining);
          remaining -= entry.length;
          add(entry.first);
          old_code = code;
        }
      }
    }
  } catch (...) {
    code_size_ = code_size;
    buffer_index_ = static_cast<int32_t>(in - buffer_);
    out.EndPartialRow(width - remaining);
    throw;
  }
  code_size_ = code_size;
  buffer_index_ = static_cast<int32_t>(in - buffer_);
  out.EndPartialRow(width - remaining);
  // Whole unread bytes go back to the buffer, so ReadByte and ReadCode carry on from here.
  buffer_index_ -= std::min(bit_count >> 3, buffer_index_);
  bit_buffer_ = static_cast<uint32_t>(bits & ((1u << (bit_count & 7)) - 1));
  bits_left_ = bit_count & 7;
}

}  // namespace vestrel
