// imgdump INPUT [OUTPUT]: decodes an image file through the project's decoders and writes its
// pixel dump to OUTPUT or to standard output. Exit status 0 on success, 1 when the image cannot
// be decoded or the dump not written (the message goes to standard error, no OUTPUT is left),
// 2 for a usage error.
#include <cstdio>
#include <exception>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "image_dump.h"
#include "platform/bitmap.h"

namespace {

// The dump goes out row by row from the bitmap.
bool WriteDumpTo(vestrel::TBitmap& bitmap, std::FILE* file) {
  return vestrel::WriteDump(bitmap, [file](const uint8_t* data, size_t size) {
    return std::fwrite(data, 1, size, file) == size;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: imgdump INPUT [OUTPUT]\n");
    return 2;
  }
  vestrel::TBitmap bitmap;
  try {
    vestrel::DecodeImageFile(argv[1], bitmap);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  if (argc == 2) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (!WriteDumpTo(bitmap, stdout) || std::fflush(stdout) != 0) {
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
  const bool written = WriteDumpTo(bitmap, out);
  if (std::fclose(out) != 0 || !written) {
    std::remove(argv[2]);
    std::fprintf(stderr, "Cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
