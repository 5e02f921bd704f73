// CMYK to blue-green-red conversion of single pixels: two integer formulas, and two methods
// that look the colour up in the stored table of 21 levels per ink (resource CLCNVC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bitmap.h"
#include "platform/resources.h"

namespace vestrel {

enum class TCmykMethod : uint8_t {
  cmInterpolated = 0,  // table, interpolated between levels
  cmNearest = 1,       // table, the level at or below
  cmWeighted = 2,      // weighted formula
  cmSimple = 3,        // simple formula
};

// Converts one pixel whose bytes, from the lowest, are C, M, Y, K; writes dest[0] blue,
// dest[1] green, dest[2] red. inverted: the samples are stored as 255 minus the ink (Adobe).
// A method outside the four writes nothing. The table methods raise Exception
// "impossible to load CMYK conv table" when the table cannot be loaded.
void ConvertCmykPixel(uint32_t pixel, bool inverted, uint8_t* dest, TCmykMethod method);

// Converts count pixels of four bytes C, M, Y, K each into count blue, green, red triples, as
// ConvertCmykPixel does one by one.
void ConvertCmykRow(const uint8_t* samples, size_t count, bool inverted, uint8_t* dest,
                    TCmykMethod method);

// The weighted formula on ink amounts (0 = no ink); no ink gives 254, 254, 254.
inline void ConvertCmykWeighted(uint32_t c, uint32_t m, uint32_t y, uint32_t k, uint8_t* dest) {
  auto channel = [](uint32_t sum) {
    const int32_t v = 254 - static_cast<int32_t>(sum >> 7);
    return static_cast<uint8_t>(v < 0 ? 0 : v);
  };
  dest[2] = channel(111 * c + 2 * m + 7 * y + 36 * k);
  dest[1] = channel(30 * c + 87 * m + 15 * y + 30 * k);
  dest[0] = channel(15 * c + 44 * m + 80 * y + 24 * k);
}

// The conversion table: the table picture as a 24-bit 441 x 441 bitmap with its lookups.
class TStep5CMYKConversion {
 public:
  static constexpr int32_t kLevels = 21;
  static constexpr int32_t kSize = kLevels * kLevels;  // 441

  // Raises Exception "Invalid conversion bitmap" unless bitmap is a 24-bit 441 x 441 bitmap.
  // The converter takes the bitmap given by pointer, and copies the one given by reference.
  explicit TStep5CMYKConversion(std::unique_ptr<TBitmap> bitmap);
  explicit TStep5CMYKConversion(TBitmap& bitmap);

  // Address of the table pixel for four levels; Exception "Invalid index" outside the table.
  const uint8_t* CellAt(int32_t c, int32_t m, int32_t y, int32_t k) const;
  // The table cell at or below the four ink values (0 to 255).
  void ConvertNearest(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* dest) const;
  // Quadrilinear interpolation between the 16 cells around the four ink values C, M, Y, K.
  void ConvertInterpolated(const uint8_t* samples, uint8_t* dest) const;

  TBitmap& TableBitmap() const { return *table_bitmap_; }

 private:
  void Init();

  std::unique_ptr<TBitmap> table_bitmap_;
  int32_t row_stride_ = 0;
  const uint8_t* origin_ = nullptr;
  int32_t level_of_[256] = {};
  int32_t level_row_of_[256] = {};
};

// The process-wide table, none until loaded.
TStep5CMYKConversion* CmykTable();
// Loads CmykTable from the resource CLCNVC if there is none; never raises (a failed load is
// tried again at the next call).
void EnsureCmykTable();
// The resources the table is loaded from, as the instruction pictures are: the program's own
// (ProgramResources) unless a test gives others; an empty opener returns to the program's.
void SetCmykTableResources(TResourceOpener open);
// Makes a converter from bitmap (see the constructors) the process-wide table, freeing the
// previous one.
void InstallCmykTable(std::unique_ptr<TBitmap> bitmap);
void InstallCmykTable(TBitmap& bitmap);
void FreeCmykTable();

}  // namespace vestrel
