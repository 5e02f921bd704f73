#include "jpeg_fixtures.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace vestrel::testing {

namespace {

// The fixtures only handle valid data: a codec error is a broken test.
[[noreturn]] void StopOnError(j_common_ptr codec) {
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  std::fprintf(stderr, "libjpeg in a test fixture: %s\n", text);
  std::abort();
}

struct Compressor {
  jpeg_compress_struct codec{};
  jpeg_error_mgr error{};
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  Compressor() {
    codec.err = jpeg_std_error(&error);
    error.error_exit = StopOnError;
    jpeg_create_compress(&codec);
    jpeg_mem_dest(&codec, &out, &out_size);
  }
  ~Compressor() {
    jpeg_destroy_compress(&codec);
    std::free(out);
  }
  Bytes Result() const { return Bytes(out, out + out_size); }
};

}  // namespace

Bytes MakeJpeg(int width, int height, const RgbPattern& pattern, const JpegSettings& settings) {
  Compressor c;
  c.codec.image_width = static_cast<JDIMENSION>(width);
  c.codec.image_height = static_cast<JDIMENSION>(height);
  c.codec.input_components = 3;
  c.codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c.codec);
  jpeg_set_quality(&c.codec, settings.quality, TRUE);
  if (settings.gray) jpeg_set_colorspace(&c.codec, JCS_GRAYSCALE);
  if (settings.full_chroma)
    c.codec.comp_info[0].h_samp_factor = c.codec.comp_info[0].v_samp_factor = 1;
  if (settings.progressive) jpeg_simple_progression(&c.codec);
  c.codec.restart_in_rows = settings.restart_rows;
  jpeg_start_compress(&c.codec, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb p = pattern(x, y);
      row[3 * x] = p.r;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c.codec, rows, 1);
  }
  jpeg_finish_compress(&c.codec);
  return c.Result();
}

Bytes MakeCmykJpeg(int width, int height, const CmykPattern& pattern, bool adobe, bool ycck) {
  Compressor c;
  c.codec.image_width = static_cast<JDIMENSION>(width);
  c.codec.image_height = static_cast<JDIMENSION>(height);
  c.codec.input_components = 4;
  c.codec.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c.codec);
  jpeg_set_quality(&c.codec, 100, TRUE);
  jpeg_set_colorspace(&c.codec, ycck ? JCS_YCCK : JCS_CMYK);
  c.codec.write_Adobe_marker = adobe || ycck ? TRUE : FALSE;
  c.codec.write_JFIF_header = FALSE;
  jpeg_start_compress(&c.codec, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<uint8_t, 4> p = pattern(x, y);
      std::memcpy(&row[4 * x], p.data(), 4);
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c.codec, rows, 1);
  }
  jpeg_finish_compress(&c.codec);
  return c.Result();
}

Rgb Gradient(int x, int y) {
  return Rgb{static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 5),
             static_cast<uint8_t>(255 - x * 3)};
}

void Load(TMemoryStream& stream, const Bytes& bytes) {
  stream.Clear();
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream.SetPosition(0);
}

Bytes Contents(TMemoryStream& stream) {
  return Bytes(stream.Memory(), stream.Memory() + stream.DataSize());
}

Bytes PixelsBGR(TBitmap& bitmap) {
  Bytes out;
  out.reserve(static_cast<size_t>(bitmap.Width()) * bitmap.Height() * 3);
  for (int y = 0; y < bitmap.Height(); ++y) {
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
      const uint8_t* row = bitmap.ScanLine(y);
      out.insert(out.end(), row, row + 3 * bitmap.Width());
      continue;
    }
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.GetPixel(x, y);
      out.push_back(GetBValue(c));
      out.push_back(GetGValue(c));
      out.push_back(GetRValue(c));
    }
  }
  return out;
}

Bytes DecodePlain(const Bytes& jpeg, int* width, int* height) {
  jpeg_decompress_struct codec{};
  jpeg_error_mgr error{};
  codec.err = jpeg_std_error(&error);
  error.error_exit = StopOnError;
  jpeg_create_decompress(&codec);
  Bytes out;
  {
    jpeg_mem_src(&codec, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&codec, TRUE);
    codec.out_color_space = codec.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&codec);
    const size_t w = codec.output_width;
    std::vector<uint8_t> row(w * codec.output_components);
    while (codec.output_scanline < codec.output_height) {
      JSAMPROW rows[1] = {row.data()};
      jpeg_read_scanlines(&codec, rows, 1);
      for (size_t x = 0; x < w; ++x)
        for (int ch = 0; ch < 3; ++ch)
          out.push_back(codec.output_components == 1 ? row[x] : row[3 * x + ch]);
    }
    if (width) *width = static_cast<int>(codec.output_width);
    if (height) *height = static_cast<int>(codec.output_height);
    jpeg_finish_decompress(&codec);
  }
  jpeg_destroy_decompress(&codec);
  return out;
}

std::string PeersDir() {
  struct stat info;
  const std::string dir = VESTREL_PEERS_DIR;
  if (stat((dir + "/jpeg").c_str(), &info) != 0) return "";
  return dir;
}

bool ReadFile(const std::string& path, Bytes& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace vestrel::testing
