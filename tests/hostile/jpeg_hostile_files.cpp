#include "hostile/hostile_files.h"

namespace vestrel::testing {

std::vector<HostileFile> JpegHostileFiles() {
  return {
      {"jpeg_start_and_end_only",
       [] {
         return std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};
       },
       "JPEG error"},
  };
}

}  // namespace vestrel::testing
