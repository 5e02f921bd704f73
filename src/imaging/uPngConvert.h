// Conversion of reconstructed PNG rows into blue-green-red bitmap pixels, one routine per
// colour type and bit depth, chosen once per image.
#pragma once

#include <cstdint>

namespace vestrel {

class TPngPalBuffer;

class TPngPixelConverter {
 public:
  // palette is used for colour type 3 only. Indexes at or beyond its entries give black.
  TPngPixelConverter(uint8_t color_type, uint8_t bit_depth, const TPngPalBuffer* palette);

  // False for a colour type and bit depth that have no conversion: such rows write nothing.
  bool CanConvert() const { return dense_ != nullptr; }

  // Converts the first count pixels of row. Pixel a goes to pixels + 3 * a * step (blue, green,
  // red) and its alpha sample, where the image has one and alpha is given, to alpha[a * step].
  void Convert(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t* alpha,
               int32_t step) const {
    if (step == 1)
      dense_(row, count, pixels, alpha, 1, lut_);
    else
      sparse_(row, count, pixels, alpha, step, lut_);
  }

  using TRowRoutine = void (*)(const uint8_t* row, int32_t count, uint8_t* pixels, uint8_t* alpha,
                               int32_t step, const uint32_t* lut);

 private:
  TRowRoutine dense_ = nullptr;
  TRowRoutine sparse_ = nullptr;
  // Blue, green and red of each sample value (bytes 0 to 2) for palette and low-depth grey,
  // followed, for depths below 8, by the 3 x 8 / depth colour bytes of each byte value.
  uint32_t lut_[256 + 256 * 24 / 4] = {};
};

}  // namespace vestrel
