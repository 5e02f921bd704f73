// imgdump INPUT [OUTPUT]: decodes an image file through the project's decoders and writes its
// pixel dump to OUTPUT or to standard output. Exit status 0 on success, 1 when the image cannot
// be decoded or the dump not written (the message goes to standard error, no OUTPUT is left),
// 2 for a usage error.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "image_dump.h"

namespace {

bool WriteAll(std::FILE* file, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: imgdump INPUT [OUTPUT]\n");
    return 2;
  }
  std::vector<uint8_t> dump;
  try {
    dump = vestrel::DumpImageFile(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (argc == 2) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (!WriteAll(stdout, dump) || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "Cannot write the dump to standard output\n");
      return 1;
    }
    return 0;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::fprintf(stderr, "Cannot create %s\n", argv[2]);
    return 1;
  }
  const bool written = WriteAll(out, dump);
  if (std::fclose(out) != 0 || !written) {
    std::remove(argv[2]);
    std::fprintf(stderr, "Cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
