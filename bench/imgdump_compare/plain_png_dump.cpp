// plain_png_dump INPUT OUTPUT: the PNG half of imgdump written as a plain libpng program, for
// comparing whole processes: reads the file, decodes it to blue, green, red rows in one buffer,
// writes the dump. 8-bit RGB files only (what the comparison feeds it).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dump_file.h"

namespace {

struct Reader {
  const unsigned char* data;
  size_t size;
  size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->position) png_error(png, "read past the end");
  std::memcpy(out, reader->data + reader->position, count);
  reader->position += count;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned char> file;
  if (const int status = ReadInput(argc, argv, "plain_png_dump", file)) return status;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    std::fprintf(stderr, "libpng failed\n");
    return 1;
  }
  Reader reader{file.data(), file.size(), 0};
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  png_set_bgr(png);
  png_read_update_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const size_t row_size = size_t{width} * 3;
  if (png_get_rowbytes(png, info) != row_size) {
    std::fprintf(stderr, "not an 8-bit RGB file\n");
    return 1;
  }
  auto* pixels = static_cast<unsigned char*>(std::malloc(row_size * height));
  if (!pixels) return 1;
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, pixels + row_size * y, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  const bool written = WriteDump(argv[2], width, height, pixels);
  std::free(pixels);
  return written ? 0 : 1;
}
