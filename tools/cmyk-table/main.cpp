// cmyk-table: writes the CMYK conversion table picture (resources/CLCNVC.png).
//
// The picture is a grid of 21 x 21 tiles of 21 x 21 pixels. Level L (0 to 20) stands for
// L x 5 percent of an ink; the pixel at column 21 Y + C, row 21 K + M (rows from the top) holds
// the colour of inks at levels C, M, Y, K, computed by the ink model of ink_model.h.
//
// Usage: cmyk-table OUTPUT.png
#include <cstdio>
#include <exception>

#include "ink_model.h"
#include "png_writer.h"

using namespace vestrel::cmyk_table;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
  try {
    constexpr int kLevels = 21;
    RgbPicture picture;
    picture.width = picture.height = kLevels * kLevels;
    picture.pixels.resize(static_cast<size_t>(picture.width) * picture.height * 3);
    for (int k = 0; k < kLevels; ++k)
      for (int m = 0; m < kLevels; ++m)
        for (int y = 0; y < kLevels; ++y)
          for (int c = 0; c < kLevels; ++c) {
            const Rgb rgb = InkColor(c / 20.0, m / 20.0, y / 20.0, k / 20.0);
            const size_t row = static_cast<size_t>(kLevels * k + m);
            const size_t column = static_cast<size_t>(kLevels * y + c);
            uint8_t* pixel = &picture.pixels[(row * picture.width + column) * 3];
            pixel[0] = rgb[kRed];
            pixel[1] = rgb[kGreen];
            pixel[2] = rgb[kBlue];
          }
    const std::vector<uint8_t> png = EncodePng(
        picture,
        {{"Title", "CMYK conversion table"},
         {"Description", "21 levels per ink (5 percent steps); column 21 Y + C, row 21 K + M"},
         {"Software", "Vestrel cmyk-table (tools/cmyk-table)"}});
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
      std::perror(argv[1]);
      return 1;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    if (std::fclose(file) != 0 || !written) {
      std::fprintf(stderr, "%s: write failed\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "cmyk-table: %s\n", e.what());
    return 1;
  }
  return 0;
}
