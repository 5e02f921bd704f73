#include "hostile/hostile_files.h"

namespace vestrel::testing {

std::vector<HostileFile> BmpHostileFiles() {
  return {
      {"bmp_file_header_only",
       [] {
         std::vector<uint8_t> out{'B', 'M'};
         out.resize(14);
         return out;
       },
       "Bitmap image is not valid"},
  };
}

}  // namespace vestrel::testing
