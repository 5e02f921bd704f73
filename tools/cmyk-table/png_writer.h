// A small PNG writer for 8-bit RGB pictures: adaptive row filters, zlib at its best level and
// optional text chunks. The output depends on nothing but its input.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vestrel::cmyk_table {

struct RgbPicture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // rows top first, red, green, blue per pixel
};

// The PNG file; text holds (keyword, text) pairs written as tEXt chunks.
std::vector<uint8_t> EncodePng(const RgbPicture& picture,
                               const std::vector<std::pair<std::string, std::string>>& text);

}  // namespace vestrel::cmyk_table
