// What the plain decoder programs share with each other: reading a whole file and writing a
// picture in imgdump's dump format (width and height as 32-bit little-endian, then the rows of
// blue, green, red pixels, top first).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

inline bool ReadWholeFile(const char* path, std::vector<unsigned char>& bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
  const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  return read;
}

// The arguments and the input of a plain program (INPUT OUTPUT): the file's bytes, or the exit
// status to end with (2 for a usage error, 1 when the file cannot be read) after a message.
inline int ReadInput(int argc, char** argv, const char* program, std::vector<unsigned char>& file) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT\n", program);
    return 2;
  }
  if (!ReadWholeFile(argv[1], file)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  return 0;
}

// pixels: height rows of width blue, green, red pixels without padding.
inline bool WriteDump(const char* path, uint32_t width, uint32_t height,
                      const unsigned char* pixels) {
  std::FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  unsigned char header[8];
  for (int k = 0; k < 4; ++k) {
    header[k] = static_cast<unsigned char>(width >> (8 * k));
    header[4 + k] = static_cast<unsigned char>(height >> (8 * k));
  }
  const size_t size = size_t{width} * height * 3;
  const bool written =
      std::fwrite(header, 1, 8, out) == 8 && std::fwrite(pixels, 1, size, out) == size;
  return std::fclose(out) == 0 && written;
}
