// Row geometry (with the Adam7 passes) and the walks that read and reconstruct rows.
#include <array>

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

// Rows larger than this are refused, so that the row buffer (two rows) stays within the
// bitmap's own limit and every row size fits in 32 bits.
constexpr int64_t kMaxRowBytes = TBitmap::kMaxPixelBytes / 2;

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
  // 2^31 or more, a 24-bit bitmap beyond the platform's limit, rows beyond the row limit.
  const int64_t bitmap_row = (int64_t{width_} * 3 + 3) / 4 * 4;
  const bool too_large = width_ < 0 || height_ < 0 ||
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
  // Layout: [previous row, reconstructed in place][filter type][filtered bytes].
  const int32_t n = row_bytes;
  row.SetCount(2 * n + 1);
  if (row_index == 0) row.FillBytes(0);
  uint8_t* data = row.Data();
  inflater_->ReadBuffer(data + n, n + 1);
  Unfilter(data[n], data, data + n + 1, n, pixel_bytes_);
}

}  // namespace vestrel
