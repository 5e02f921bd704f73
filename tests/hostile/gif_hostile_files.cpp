#include "hostile/hostile_files.h"

#include "gif/gif_builder.h"

namespace vestrel::testing {

std::vector<HostileFile> GifHostileFiles() {
  return {
      {"gif_screen_without_frames",
       [] {
         return GifBuilder(1, 1, {0x000000, 0xFFFFFF}).Finish();
       },
       "List index out of bounds"},
  };
}

}  // namespace vestrel::testing
