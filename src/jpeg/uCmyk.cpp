#include "jpeg/uCmyk.h"

#include "imaging/urgbbmp.h"
#include "platform/exceptions.h"

namespace vestrel {

namespace {

std::unique_ptr<TStep5CMYKConversion>& TheTable() {
  static std::unique_ptr<TStep5CMYKConversion> table;
  return table;
}

// Level of an ink value: (v * 21) >> 8, from 0 to 20.
constexpr int32_t LevelOf(uint32_t v) {
  return static_cast<int32_t>((v * 21) >> 8);
}

}  // namespace

// ---- Formulas ----

void ConvertCmykPixel(uint32_t pixel, bool inverted, uint8_t* dest, TCmykMethod method) {
  uint32_t c = pixel & 0xFF, m = pixel >> 8 & 0xFF, y = pixel >> 16 & 0xFF, k = pixel >> 24;
  if (inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  switch (method) {
    case TCmykMethod::cmWeighted:
      ConvertCmykWeighted(c, m, y, k, dest);
      return;
    case TCmykMethod::cmSimple: {
      auto channel = [k](uint32_t ink) {
        const uint32_t covered = k + (((255 - k) * ink) >> 8);
        return static_cast<uint8_t>(255 - (covered < 255 ? covered : 255));
      };
      dest[2] = channel(c);
      dest[1] = channel(m);
      dest[0] = channel(y);
      return;
    }
    case TCmykMethod::cmInterpolated:
    case TCmykMethod::cmNearest: {
      EnsureCmykTable();
      const TStep5CMYKConversion* table = CmykTable();
      if (table == nullptr) throw Exception("impossible to load CMYK conv table");
      if (method == TCmykMethod::cmNearest) {
        table->ConvertNearest(static_cast<uint8_t>(c), static_cast<uint8_t>(m),
                              static_cast<uint8_t>(y), static_cast<uint8_t>(k), dest);
      } else {
        const uint8_t samples[4] = {static_cast<uint8_t>(c), static_cast<uint8_t>(m),
                                    static_cast<uint8_t>(y), static_cast<uint8_t>(k)};
        table->ConvertInterpolated(samples, dest);
      }
      return;
    }
  }
  // Any other method writes nothing.
}

void ConvertCmykRow(const uint8_t* samples, size_t count, bool inverted, uint8_t* dest,
                    TCmykMethod method) {
  // The decoder converts every pixel of a CMYK file with the weighted formula: that case runs
  // without a call per pixel.
  if (method == TCmykMethod::cmWeighted) {
    const uint32_t flip = inverted ? 255 : 0;
    for (size_t i = 0; i < count; ++i, samples += 4, dest += 3)
      ConvertCmykWeighted(samples[0] ^ flip, samples[1] ^ flip, samples[2] ^ flip,
                          samples[3] ^ flip, dest);
    return;
  }
  for (size_t i = 0; i < count; ++i, samples += 4, dest += 3) {
    const uint32_t pixel = uint32_t{samples[0]} | uint32_t{samples[1]} << 8 |
                           uint32_t{samples[2]} << 16 | uint32_t{samples[3]} << 24;
    ConvertCmykPixel(pixel, inverted, dest, method);
  }
}

// ---- The table ----

TStep5CMYKConversion::TStep5CMYKConversion(std::unique_ptr<TBitmap> bitmap)
    : table_bitmap_(std::move(bitmap)) {
  Init();
}

TStep5CMYKConversion::TStep5CMYKConversion(TBitmap& bitmap) {
  table_bitmap_ = std::make_unique<TBitmap>();
  table_bitmap_->Assign(bitmap);
  Init();
}

void TStep5CMYKConversion::Init() {
  TBitmap* bitmap = table_bitmap_.get();
  if (bitmap == nullptr || bitmap->PixelFormat() != TPixelFormat::pf24bit ||
      bitmap->Width() != kSize || bitmap->Height() != kSize)
    throw Exception("Invalid conversion bitmap");
  origin_ = bitmap->ScanLine(0);
  row_stride_ = ScanlineStride(*bitmap);
  for (uint32_t v = 0; v < 256; ++v) {
    level_of_[v] = LevelOf(v);
    level_row_of_[v] = LevelOf(v) * kLevels;
  }
}

const uint8_t* TStep5CMYKConversion::CellAt(int32_t c, int32_t m, int32_t y, int32_t k) const {
  const int32_t column = kLevels * y + c;
  const int32_t row = kLevels * k + m;
  if (column < 0 || column >= kSize || row < 0 || row >= kSize) throw Exception("Invalid index");
  return origin_ + static_cast<ptrdiff_t>(row) * row_stride_ + 3 * column;
}

void TStep5CMYKConversion::ConvertNearest(uint8_t c, uint8_t m, uint8_t y, uint8_t k,
                                          uint8_t* dest) const {
  const int32_t column = level_row_of_[y] + level_of_[c];
  const int32_t row = level_row_of_[k] + level_of_[m];
  const uint8_t* cell = origin_ + static_cast<ptrdiff_t>(row) * row_stride_ + 3 * column;
  dest[0] = cell[0];
  dest[1] = cell[1];
  dest[2] = cell[2];
}

void TStep5CMYKConversion::ConvertInterpolated(const uint8_t* samples, uint8_t* dest) const {
  int32_t lo[4], hi[4], weight[4];
  for (int j = 0; j < 4; ++j) {
    const int32_t scaled = samples[j] * 21;
    lo[j] = scaled >> 8;
    hi[j] = lo[j] < kLevels - 1 ? lo[j] + 1 : kLevels - 1;
    weight[j] = scaled & 255;
  }
  // Corner n = 8a + 4b + 2e + f, with a, b, e, f choosing low (0) or high (1) levels of
  // C, M, Y and K; values in 8.8 fixed point.
  int32_t v[16][3];
  for (int n = 0; n < 16; ++n) {
    const uint8_t* cell = CellAt((n & 8) ? hi[0] : lo[0], (n & 4) ? hi[1] : lo[1],
                                 (n & 2) ? hi[2] : lo[2], (n & 1) ? hi[3] : lo[3]);
    for (int ch = 0; ch < 3; ++ch)
      v[n][ch] = cell[ch] << 8;
  }
  // Fold the upper corners onto the lower ones: cyan, then magenta, yellow, black.
  for (int pass = 0, half = 8; pass < 4; ++pass, half /= 2) {
    const int32_t t = weight[pass];
    for (int i = 0; i < half; ++i)
      for (int ch = 0; ch < 3; ++ch)
        v[i][ch] += (v[half + i][ch] - v[i][ch]) * t / 256;  // division rounds toward zero
  }
  for (int ch = 0; ch < 3; ++ch)
    dest[ch] = static_cast<uint8_t>(v[0][ch] >> 8);
}

// ---- The process-wide table ----

TStep5CMYKConversion* CmykTable() {
  return TheTable().get();
}

void InstallCmykTable(std::unique_ptr<TBitmap> bitmap) {
  TheTable() = std::make_unique<TStep5CMYKConversion>(std::move(bitmap));
}

void InstallCmykTable(TBitmap& bitmap) {
  TheTable() = std::make_unique<TStep5CMYKConversion>(bitmap);
}

void FreeCmykTable() {
  TheTable().reset();
}

}  // namespace vestrel
