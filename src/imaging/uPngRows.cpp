// Row geometry (with the Adam7 passes) and the walks that read and reconstruct rows.
#include <algorithm>
#include <array>
#include <cstring>

#include "imaging/uPng.h"
#include "imaging/uPngAdam7.h"
#include "imaging/uPngFilter.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/zlib_stream.h"

namespace vestrel {

namespace {

using TRemainderTable = std::array<std::array<int32_t, 8>, 7>;

// For each pass and r = 1 to 7: how many of the values first + k * step lie below r, that is
// how many of the pass's columns (rows) fall among the first r of an 8 x 8 block. Entry 0 is
// the count per full block.
constexpr TRemainderTable MakeRemainders(bool columns) {
  TRemainderTable table{};
  for (int p = 0; p < 7; ++p) {
    const int32_t first = columns ? kAdam7[p].FirstColumn : kAdam7[p].FirstRow;
    const int32_t step = columns ? kAdam7[p].ColumnStep : kAdam7[p].RowStep;
    for (int r = 0; r < 8; ++r) {
      const int32_t limit = r == 0 ? 8 : r;
      int32_t count = 0;
      for (int32_t v = first; v < limit; v += step)
        ++count;
      table[p][r] = count;
    }
  }
  return table;
}

constexpr TRemainderTable kColumnRemainders = MakeRemainders(true);
constexpr TRemainderTable kRowRemainders = MakeRemainders(false);

// Rows are read in portions of at most this many bytes, so that a row buffer grows only with the
// data that fills it.
constexpr int32_t kRowPortion = 64 * 1024;
static_assert(kRowPortion + 1 <= TDecompressionStream::kInPlaceBytes, "a portion is read in place");

// Rows larger than this are refused: a row is held whole while the next one is reconstructed,
// and one row's worth of data must not make it grow far beyond the bitmap row it fills.
constexpr int64_t kMaxRowBytes = int64_t{32} << 20;

// Taller pictures are refused, as by other decoders: every row costs time of its own, so a
// picture of a few pixels per row and hundreds of millions of rows, which a small file can hold,
// would take minutes.
constexpr int32_t kMaxHeight = 1000000;

}  // namespace

int32_t SamplesPerPixel(uint8_t color_type) {
  switch (color_type) {
    case 0:
      return 1;
    case 2:
      return 3;
    case 3:
      return 1;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      throw Exception("Invalid Color Type");
  }
}

int64_t RowBytesFor(int64_t width, uint8_t color_type, uint8_t bit_depth) {
  const int64_t bits = width * SamplesPerPixel(color_type) * bit_depth;
  return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

int32_t PixelBytesFor(uint8_t color_type, uint8_t bit_depth) {
  const int32_t bytes = SamplesPerPixel(color_type) * bit_depth / 8;
  return bytes < 1 ? 1 : bytes;
}

void TPngFile::ComputeGeometry() {
  SamplesPerPixel(color_type_);  // validates the colour type first

  // Refuse what could never be decoded before anything is allocated for it: dimensions of
  // 2^31 or more, a 24-bit bitmap beyond the platform's limit, rows beyond the row limit, more
  // rows than the height limit.
  const int64_t bitmap_row = (int64_t{width_} * 3 + 3) / 4 * 4;
  const bool too_large = width_ < 0 || height_ < 0 || height_ > kMaxHeight ||
                         (height_ > 0 && bitmap_row > TBitmap::kMaxPixelBytes / height_) ||
                         RowBytesFor(width_, color_type_, bit_depth_) > kMaxRowBytes;
  if (too_large)
    throw Exception(Format("Image of %u x %u pixels is too large", static_cast<uint32_t>(width_),
                           static_cast<uint32_t>(height_)));

  row_bytes_ = static_cast<int32_t>(RowBytesFor(width_, color_type_, bit_depth_));
  pixel_bytes_ = PixelBytesFor(color_type_, bit_depth_);
  for (int p = 0; p < 7; ++p) {
    pass_columns_[p] = kAdam7[p].ColumnsPer8 * (width_ / 8) +
                       (width_ % 8 != 0 ? kColumnRemainders[p][width_ % 8] : 0);
    pass_rows_[p] = kAdam7[p].RowsPer8 * (height_ / 8) +
                    (height_ % 8 != 0 ? kRowRemainders[p][height_ % 8] : 0);
    pass_row_bytes_[p] =
        static_cast<int32_t>(RowBytesFor(pass_columns_[p], color_type_, bit_depth_));
  }
}

bool TPngFile::NextRow(bool first, TPngRow& row, int32_t& y) {
  OpenImageData();
  if (first) {
    y = 0;
    inflater_->Seek(0, SeekOrigin::Beginning);
  } else {
    ++y;
  }
  if (y > height_ - 1) return false;
  ReadRow(row_bytes_, row, y);
  return true;
}

bool TPngFile::NextInterlacedRow(bool first, TPngRow& row, TInterlacePosition& position) {
  if (!first && (position.Pass < 1 || position.Pass > 7)) return false;  // the walk has ended
  OpenImageData();
  auto empty = [this](int32_t pass) {
    return pass_columns_[pass - 1] == 0 || pass_rows_[pass - 1] == 0;
  };
  if (first) {
    // Rewinding lets an open file be converted again.
    inflater_->Seek(0, SeekOrigin::Beginning);
    position.Pass = 1;
    position.PassRow = 0;
    while (position.Pass <= 7 && empty(position.Pass))
      ++position.Pass;
  } else if (position.PassRow >= pass_rows_[position.Pass - 1] - 1) {
    // Empty passes have no data in the file.
    position.PassRow = 0;
    ++position.Pass;
    while (position.Pass <= 7 && empty(position.Pass))
      ++position.Pass;
  } else {
    ++position.PassRow;
  }
  if (position.Pass > 7 || position.PassRow > pass_rows_[position.Pass - 1] - 1) return false;
  ReadRow(pass_row_bytes_[position.Pass - 1], row, position.PassRow);
  const TAdam7Pass& pass = kAdam7[position.Pass - 1];
  position.ImageRow = pass.FirstRow + position.PassRow * pass.RowStep;
  return true;
}

void TPngFile::ReadRow(int32_t row_bytes, TPngRow& row, int32_t row_index) {
  const int32_t n = row_bytes;
  const int32_t bpp = pixel_bytes_;
  // The previous row of a first row reads as zeros: emptied, the row grows back as zeros.
  if (row_index == 0) row.SetCount(0);
  // Portions of whole pixels, reconstructed straight from the inflater's own buffer; the first
  // one comes with the filter type byte in front.
  const int32_t portion = kRowPortion / bpp * bpp;
  uint8_t filter_type = 0;
  uint8_t upper_left[8];
  int32_t done = 0;
  do {
    const int32_t count = std::min(n - done, portion);
    // A first row grows by doubling, never past its end: at most twice what has arrived.
    if (row.Count() < done + count)
      row.SetCount(std::min(n, std::max(done + count, 2 * row.Count())));
    const uint8_t* filtered = inflater_->ReadInPlace(done == 0 ? count + 1 : count);
    if (done == 0) filter_type = *filtered++;
    uint8_t* out = row.Data() + done;
    // The upper left of the next portion's first pixel is about to be overwritten.
    uint8_t next_upper_left[8];
    const bool more = done + count < n;
    if (more) std::memcpy(next_upper_left, out + count - bpp, static_cast<size_t>(bpp));
    Unfilter(filter_type, out, filtered, count, bpp, done > 0 ? upper_left : nullptr);
    if (more) std::memcpy(upper_left, next_upper_left, static_cast<size_t>(bpp));
    done += count;
  } while (done < n);
}

}  // namespace vestrel
