// write-hostile-files DIR: writes every hostile file into DIR, named as in the tests, for runs
// by hand and as fuzzing seeds.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "hostile/hostile_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write-hostile-files DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);
  for (const auto& file : vestrel::testing::AllHostileFiles()) {
    const std::vector<uint8_t> bytes = file.make();
    std::ofstream out(dir / file.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / file.name).c_str());
      return 1;
    }
  }
  return 0;
}
