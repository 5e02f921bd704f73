// Decoding a whole image into a bitmap: the row walks feeding the pixel conversion.
//
// A header is a claim: memory in proportion to it is only taken as the image data shows that it
// can fill it. Large pictures whose compressed data could not hold their rows even at deflate's
// highest ratio are refused before anything is sized; the bitmap of a large picture grows with
// the rows decoded, and a large interlaced picture, whose first rows spread over its whole
// height, has its data read through once before its bitmap is sized.
#include <algorithm>
#include <cstring>

#include "buffers/uSplitStream.h"
#include "imaging/uPng.h"
#include "imaging/uPngAdam7.h"
#include "imaging/uPngConvert.h"
#include "imaging/urgbbmp.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"

namespace vestrel {

namespace {

// Pictures above this many pixels must have image data that could fill them.
constexpr int64_t kUncheckedPixels = int64_t{1} << 24;
// Deflate makes at most this many bytes of one compressed byte.
constexpr int64_t kMaxInflateRatio = 1032;
// Bitmaps (with their alpha bitmaps) are sized up to this before any row is decoded.
constexpr int64_t kBitmapBytesBeforeData = int64_t{24} << 20;

int64_t PaddedRowBytes(int32_t width, int bytes_per_pixel) {
  return (int64_t{width} * bytes_per_pixel + 3) / 4 * 4;
}

// The bitmap and the optional alpha bitmap being decoded into, as deep as the rows decoded so
// far need them.
class TDecodeTarget {
 public:
  // Bitmaps of width pixels and no rows yet, which SetRows and Reach give rows of zeros.
  TDecodeTarget(TBitmap& bitmap, TBitmap* alpha_bitmap, int32_t width)
      : bitmap_(bitmap), alpha_bitmap_(alpha_bitmap) {
    bitmap_.SetHeight(0);
    bitmap_.SetPixelFormat(TPixelFormat::pf24bit);
    bitmap_.SetWidth(width);
    if (alpha_bitmap_) {
      alpha_bitmap_->SetHeight(0);
      alpha_bitmap_->SetPixelFormat(TPixelFormat::pf8bit);
      alpha_bitmap_->SetWidth(width);
    }
  }

  // Bitmaps of their final size whose pixels are undefined: the caller writes every row, or
  // zeroes it with ZeroRows. Bitmaps that have that size already keep their memory.
  TDecodeTarget(TBitmap& bitmap, TBitmap* alpha_bitmap, int32_t width, int32_t height)
      : bitmap_(bitmap), alpha_bitmap_(alpha_bitmap) {
    bitmap_.SetSizeForOverwrite(TPixelFormat::pf24bit, width, height);
    if (alpha_bitmap_) alpha_bitmap_->SetSizeForOverwrite(TPixelFormat::pf8bit, width, height);
    Track(height);
  }

  // Rows 0 to y exist afterwards; their number at least doubles at a time, so that growing
  // costs time in proportion to the final size, and the old and the new bitmap together stay
  // within three times the rows decoded.
  void Reach(int32_t y, int32_t height) {
    if (y < rows_) return;
    SetRows(std::min(height, std::max(y + 1, 2 * rows_)));
  }

  void SetRows(int32_t rows) {
    bitmap_.SetHeight(rows);
    if (alpha_bitmap_) alpha_bitmap_->SetHeight(rows);
    Track(rows);
  }

  // Rows first to end - 1 as freshly sized bitmaps hold them: zero.
  void ZeroRows(int32_t first, int32_t end, int32_t width) {
    for (int32_t y = first; y < end; ++y) {
      std::memset(Pixels(y), 0, 3 * static_cast<size_t>(width));
      if (uint8_t* alpha = Alpha(y)) std::memset(alpha, 0, static_cast<size_t>(width));
    }
  }

  // Row y lies at row 0 + y * stride; the stride is negative for bottom-up bitmaps.
  uint8_t* Pixels(int32_t y) const { return pixels0_ + static_cast<ptrdiff_t>(y) * stride_; }
  uint8_t* Alpha(int32_t y) const {
    return alpha0_ ? alpha0_ + static_cast<ptrdiff_t>(y) * alpha_stride_ : nullptr;
  }

 private:
  void Track(int32_t rows) {
    rows_ = rows;
    pixels0_ = rows > 0 ? bitmap_.ScanLine(0) : nullptr;
    stride_ = ScanlineStride(bitmap_);
    alpha0_ = alpha_bitmap_ && rows > 0 ? alpha_bitmap_->ScanLine(0) : nullptr;
    alpha_stride_ = alpha_bitmap_ ? ScanlineStride(*alpha_bitmap_) : 0;
  }

  TBitmap& bitmap_;
  TBitmap* alpha_bitmap_;
  int32_t rows_ = 0;
  uint8_t* pixels0_ = nullptr;
  int32_t stride_ = 0;
  uint8_t* alpha0_ = nullptr;
  int32_t alpha_stride_ = 0;
};

}  // namespace

int64_t TPngFile::FilteredBytes() const {
  if (interlace_method_ != 1) return int64_t{height_} * (int64_t{row_bytes_} + 1);
  int64_t total = 0;
  for (int p = 0; p < 7; ++p)
    if (pass_columns_[p] > 0) total += int64_t{pass_rows_[p]} * (int64_t{pass_row_bytes_[p]} + 1);
  return total;
}

void TPngFile::ConvertToBitmap(TBitmap& bitmap) {
  ConvertWithAlpha(bitmap, nullptr);
}

bool TPngFile::ConvertWithAlpha(TBitmap& bitmap, TBitmap* alpha_bitmap) {
  const bool has_alpha = color_type_ == 4 || color_type_ == 6;
  DecodeRows(bitmap, has_alpha ? alpha_bitmap : nullptr);
  return has_alpha;
}

void TPngFile::DecodeRows(TBitmap& bitmap, TBitmap* alpha_bitmap) {
  OpenImageData();
  if (int64_t{width_} * height_ > kUncheckedPixels &&
      FilteredBytes() > (blocks_->Size() + 1) * kMaxInflateRatio)
    throw Exception(Format("Image data too short for %d x %d pixels", width_, height_));
  const int64_t row_bytes =
      PaddedRowBytes(width_, 3) + (alpha_bitmap ? PaddedRowBytes(width_, 1) : 0);
  const bool large = row_bytes * height_ > kBitmapBytesBeforeData;

  TPngRow row;
  const TPngPixelConverter converter(color_type_, bit_depth_, palette_.get());
  if (interlace_method_ == 1) {
    if (large) {
      TInterlacePosition position;
      for (bool more = NextInterlacedRow(true, row, position); more;
           more = NextInterlacedRow(false, row, position)) {
      }
    }
    TDecodeTarget target(bitmap, alpha_bitmap, width_);
    target.SetRows(height_);
    TInterlacePosition position;
    for (bool more = NextInterlacedRow(true, row, position); more;
         more = NextInterlacedRow(false, row, position)) {
      if (!converter.CanConvert()) continue;
      const TAdam7Pass& pass = kAdam7[position.Pass - 1];
      uint8_t* alpha = target.Alpha(position.ImageRow);
      converter.Convert(row.Data(), pass_columns_[position.Pass - 1],
                        target.Pixels(position.ImageRow) + 3 * pass.FirstColumn,
                        alpha ? alpha + pass.FirstColumn : nullptr, pass.ColumnStep);
    }
    return;
  }

  int32_t y = 0;
  if (!large && converter.CanConvert()) {
    // Each pixel is written once: rows the data does not reach are zeroed afterwards.
    TDecodeTarget target(bitmap, alpha_bitmap, width_, height_);
    int32_t converted = 0;
    try {
      for (bool more = NextRow(true, row, y); more; more = NextRow(false, row, y)) {
        converter.Convert(row.Data(), width_, target.Pixels(y), target.Alpha(y), 1);
        ++converted;
      }
    } catch (...) {
      target.ZeroRows(converted, height_, width_);
      throw;
    }
    return;
  }
  TDecodeTarget target(bitmap, alpha_bitmap, width_);
  target.SetRows(large ? static_cast<int32_t>(kBitmapBytesBeforeData / row_bytes) : height_);
  for (bool more = NextRow(true, row, y); more; more = NextRow(false, row, y)) {
    target.Reach(y, height_);
    if (converter.CanConvert())
      converter.Convert(row.Data(), width_, target.Pixels(y), target.Alpha(y), 1);
  }
}

}  // namespace vestrel
