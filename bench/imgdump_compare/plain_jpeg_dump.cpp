// plain_jpeg_dump INPUT OUTPUT: the JPEG half of imgdump written as a plain libjpeg-turbo
// program, for comparing whole processes: reads the file, decodes it to blue, green, red rows in
// one buffer, writes the dump. Colour files only (what the comparison feeds it).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "dump_file.h"

namespace {

[[noreturn]] void Fail(j_common_ptr codec) {
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  std::fprintf(stderr, "%s\n", text);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<unsigned char> file;
  if (const int status = ReadInput(argc, argv, "plain_jpeg_dump", file)) return status;
  jpeg_decompress_struct codec;
  jpeg_error_mgr error;
  codec.err = jpeg_std_error(&error);
  error.error_exit = Fail;
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, file.data(), static_cast<unsigned long>(file.size()));
  jpeg_read_header(&codec, TRUE);
  codec.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&codec);
  const size_t row_size = size_t{codec.output_width} * 3;
  unsigned char* pixels = static_cast<unsigned char*>(std::malloc(row_size * codec.output_height));
  if (!pixels) return 1;
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = pixels + row_size * codec.output_scanline;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  const bool written = WriteDump(argv[2], codec.output_width, codec.output_height, pixels);
  jpeg_destroy_decompress(&codec);
  std::free(pixels);
  return written ? 0 : 1;
}
