// imgdump INPUT [OUTPUT]: decodes an image file through the project's decoders and writes its
// pixel dump to OUTPUT or to standard output. Exit status 0 on success, 1 when the image cannot
// be decoded or the dump not written (the message goes to standard error, no OUTPUT is left),
// 2 for a usage error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/uio.h>
#include <unistd.h>

#include <vector>
#endif

#include "image_dump.h"
#include "platform/bitmap.h"

namespace {

#ifdef _WIN32
// Rows go out through a buffer of this size, so that a large picture takes a few dozen writes
// rather than a few for each row. (The C library takes the size only with a buffer given.)
constexpr size_t kOutputBuffer = size_t{256} << 10;
char output_buffer[kOutputBuffer];

bool WriteDumpTo(vestrel::TBitmap& bitmap, std::FILE* file) {
  std::setvbuf(file, output_buffer, _IOFBF, kOutputBuffer);
  return vestrel::WriteDump(bitmap, [file](const vestrel::TDumpPiece* pieces, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (std::fwrite(pieces[i].data, 1, pieces[i].size, file) != pieces[i].size) return false;
    return true;
  });
}
#else
// Writes a batch of pieces with gathering writes, the rows straight from the bitmap; a write may
// take only part of a batch, and the rest goes with the next.
bool WritePieces(int fd, const vestrel::TDumpPiece* pieces, size_t count) {
  std::vector<iovec> parts(count);
  for (size_t i = 0; i < count; ++i)
    parts[i] = {const_cast<uint8_t*>(pieces[i].data), pieces[i].size};
  for (size_t first = 0; first < count;) {
    const ssize_t written = writev(fd, &parts[first], static_cast<int>(count - first));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    for (auto left = static_cast<size_t>(written); left > 0;) {
      const size_t taken = std::min(left, parts[first].iov_len);
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
      parts[first].iov_len -= taken;
      left -= taken;
      if (parts[first].iov_len == 0) ++first;
    }
  }
  return true;
}

bool WriteDumpTo(vestrel::TBitmap& bitmap, std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const int fd = fileno(file);
  return vestrel::WriteDump(bitmap, [fd](const vestrel::TDumpPiece* pieces, size_t count) {
    return WritePieces(fd, pieces, count);
  });
}
#endif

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
