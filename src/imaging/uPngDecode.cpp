// Decoding a whole image into a bitmap: the row walks feeding the pixel conversion.
#include "imaging/uPng.h"
#include "imaging/uPngAdam7.h"
#include "imaging/uPngConvert.h"
#include "imaging/urgbbmp.h"
#include "platform/bitmap.h"

namespace vestrel {

namespace {

// Address of row 0 of a bitmap, or null when it has no rows.
uint8_t* FirstRow(TBitmap& bitmap) {
  return bitmap.GetHeight() > 0 ? bitmap.ScanLine(0) : nullptr;
}

}  // namespace

void TPngFile::ConvertToBitmap(TBitmap& bitmap) {
  ConvertWithAlpha(bitmap, nullptr);
}

bool TPngFile::ConvertWithAlpha(TBitmap& bitmap, TBitmap* alpha_bitmap) {
  TPngRow row;
  bitmap.SetHeight(0);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetWidth(width_);
  bitmap.SetHeight(height_);

  const bool has_alpha = color_type_ == 4 || color_type_ == 6;
  uint8_t* alpha0 = nullptr;
  int32_t alpha_stride = 0;
  if (has_alpha && alpha_bitmap) {
    alpha_bitmap->SetHeight(0);
    alpha_bitmap->SetPixelFormat(TPixelFormat::pf8bit);
    alpha_bitmap->SetWidth(bitmap.GetWidth());
    alpha_bitmap->SetHeight(bitmap.GetHeight());
    alpha0 = FirstRow(*alpha_bitmap);
    alpha_stride = ScanlineStride(*alpha_bitmap);
  }
  uint8_t* pixels0 = FirstRow(bitmap);
  const int32_t stride = ScanlineStride(bitmap);
  // Row y lies at row 0 + y * stride; the stride is negative for bottom-up bitmaps.
  auto pixel_row = [&](int32_t y) { return pixels0 + static_cast<ptrdiff_t>(y) * stride; };
  auto alpha_row = [&](int32_t y) {
    return alpha0 ? alpha0 + static_cast<ptrdiff_t>(y) * alpha_stride : nullptr;
  };

  const TPngPixelConverter converter(color_type_, bit_depth_, palette_.get());
  if (interlace_method_ == 1) {
    TInterlacePosition position;
    for (bool more = NextInterlacedRow(true, row, position); more;
         more = NextInterlacedRow(false, row, position)) {
      if (!converter.CanConvert()) continue;
      const TAdam7Pass& pass = kAdam7[position.Pass - 1];
      uint8_t* alpha = alpha_row(position.ImageRow);
      converter.Convert(row.Data(), pass_columns_[position.Pass - 1],
                        pixel_row(position.ImageRow) + 3 * pass.FirstColumn,
                        alpha ? alpha + pass.FirstColumn : nullptr, pass.ColumnStep);
    }
  } else {
    int32_t y = 0;
    for (bool more = NextRow(true, row, y); more; more = NextRow(false, row, y))
      if (converter.CanConvert())
        converter.Convert(row.Data(), width_, pixel_row(y), alpha_row(y), 1);
  }
  return has_alpha;
}

}  // namespace vestrel
