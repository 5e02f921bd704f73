// PNG files against the reader: headers that promise far more than their data holds, data
// that fails after a large claim passed the checks, chunk walks made long or broken, zlib bombs
// that honestly fill what they promise.
#include <zlib.h>

#include <random>

#include "hostile/hostile_files.h"
#include "imaging/png_builder.h"

namespace vestrel::testing {
namespace {

std::vector<uint8_t> ToVector(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// Zlib data streamed from repeated pieces, so that gigabytes of rows never exist at once.
class ZlibWriter {
 public:
  explicit ZlibWriter(int level = 1) { deflateInit(&z_, level); }
  ~ZlibWriter() { deflateEnd(&z_); }

  ZlibWriter& Add(const Bytes& piece, int64_t times = 1) {
    for (int64_t k = 0; k < times; ++k)
      Run(piece, Z_NO_FLUSH);
    return *this;
  }
  Bytes Finish() {
    Run(Bytes(), Z_FINISH);
    return out_;
  }

 private:
  void Run(Bytes piece, int flush) {
    z_.next_in = reinterpret_cast<Bytef*>(&piece[0]);
    z_.avail_in = static_cast<uInt>(piece.size());
    uint8_t buffer[1 << 16];
    int result;
    do {
      z_.next_out = buffer;
      z_.avail_out = sizeof buffer;
      result = deflate(&z_, flush);
      out_.append(reinterpret_cast<char*>(buffer), sizeof buffer - z_.avail_out);
    } while (z_.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  }

  z_stream z_{};
  Bytes out_;
};

IhdrFields Header(uint32_t width, uint32_t height, uint8_t color_type, uint8_t depth = 8,
                  uint8_t interlace = 0) {
  IhdrFields f;
  f.width = width;
  f.height = height;
  f.color_type = color_type;
  f.bit_depth = depth;
  f.interlace = interlace;
  return f;
}

// A filtered row of zeros (filter type None) of row_bytes bytes.
Bytes ZeroRow(int64_t row_bytes) {
  return Bytes(static_cast<size_t>(row_bytes + 1), '\0');
}

Bytes Repeated(const Bytes& piece, int times) {
  Bytes out;
  for (int k = 0; k < times; ++k)
    out += piece;
  return out;
}

// The 16384 x 21845 RGB picture of a 1 GiB bitmap.
const IhdrFields kGiant = Header(16384, 21845, 2);
const IhdrFields kGiantInterlaced = Header(16384, 21845, 2, 8, 1);
constexpr int64_t kGiantRowBytes = 16384 * 3;

// Zlib data followed, inside the same chunk, by rubbish that brings the image data to bytes:
// enough that deflate's ratio could have filled the giant picture.
Bytes PaddedImageData(const Bytes& zlib, size_t bytes = 1100000) {
  Bytes data = zlib;
  data.resize(std::max(bytes, data.size()), '\x55');
  return data;
}

// An RGB image of noise that compresses to at least bytes.
Bytes NoiseImageData(int width, int height) {
  std::mt19937 random(5);
  Bytes raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    for (int x = 0; x < 3 * width; ++x)
      raw += static_cast<char>(random());
  }
  return ZlibWriter(0).Add(raw).Finish();
}

// A complete 1 x 1 picture, to which rubbish is appended.
Bytes OnePixel() {
  return PngBuilder().Ihdr(Header(1, 1, 2)).Idat(Bytes("\0\x7f\x7f\x7f", 4)).bytes();
}

}  // namespace

std::vector<HostileFile> PngHostileFiles() {
  return {
      {"png_signature_only", [] { return ToVector(PngBuilder().bytes()); }, "Invalid file"},

      // Claims without data.
      {"png_giant_without_image_data",
       [] { return ToVector(PngBuilder().Ihdr(kGiant).Iend().bytes()); },
       "Image data too short for 16384 x 21845 pixels"},
      {"png_giant_interlaced_without_image_data",
       [] { return ToVector(PngBuilder().Ihdr(kGiantInterlaced).Iend().bytes()); },
       "Image data too short for 16384 x 21845 pixels"},
      {"png_64Mi_x_5_rgba16_without_image_data",
       [] { return ToVector(PngBuilder().Ihdr(Header(64u << 20, 5, 6, 16)).Iend().bytes()); },
       "too large"},
      {"png_invalid_depth_giant_without_image_data",
       [] { return ToVector(PngBuilder().Ihdr(Header(8000, 8000, 2, 3)).Iend().bytes()); },
       "Image data too short for 8000 x 8000 pixels"},
      {"png_width_2pow31",
       [] { return ToVector(PngBuilder().Ihdr(Header(1u << 31, 1, 0)).bytes()); }, "too large"},
      {"png_million_and_one_rows",
       [] { return ToVector(PngBuilder().Ihdr(Header(1, 1000001, 0, 1)).bytes()); }, "too large"},

      // A claim that enough bytes back, with data that fails early.
      {"png_giant_with_rubbish_image_data",
       [] {
         return ToVector(PngBuilder().Ihdr(kGiant).Chunk("IDAT", PaddedImageData("")).bytes());
       },
       "error"},
      {"png_giant_with_bad_filter_types",
       [] {
         const Bytes zlib = ZlibWriter().Add(Bytes(kGiantRowBytes + 1, '\x07'), 2).Finish();
         return ToVector(PngBuilder().Ihdr(kGiant).Chunk("IDAT", PaddedImageData(zlib)).bytes());
       },
       "Unknown filter type"},
      {"png_giant_with_one_row_of_data",
       [] {
         const Bytes zlib = ZlibWriter().Add(ZeroRow(kGiantRowBytes)).Finish();
         return ToVector(PngBuilder().Ihdr(kGiant).Chunk("IDAT", PaddedImageData(zlib)).bytes());
       },
       "Stream read error", BitmapBytes(16384, 1)},
      {"png_giant_interlaced_with_first_pass_only",
       [] {
         // Pass 1 has a pixel in every 8 x 8 block and spreads over the whole picture.
         const Bytes zlib = ZlibWriter().Add(ZeroRow(2048 * 3), 2731).Finish();
         return ToVector(
             PngBuilder().Ihdr(kGiantInterlaced).Chunk("IDAT", PaddedImageData(zlib)).bytes());
       },
       "Stream read error"},
      {"png_4Mi_x_5_rgba16_with_one_row_of_data",
       [] {
         const Bytes zlib = ZlibWriter().Add(ZeroRow(int64_t{4} << 23)).Finish();
         return ToVector(PngBuilder()
                             .Ihdr(Header(4u << 20, 5, 6, 16))
                             .Chunk("IDAT", PaddedImageData(zlib, 200000))
                             .bytes());
       },
       "Stream read error", BitmapBytes(4 << 20, 1)},
      {"png_4Mi_x_5_rgba16_with_half_a_row_of_data",
       [] {
         const Bytes zlib = ZlibWriter().Add(Bytes(int64_t{2} << 23, '\0')).Finish();
         return ToVector(PngBuilder()
                             .Ihdr(Header(4u << 20, 5, 6, 16))
                             .Chunk("IDAT", PaddedImageData(zlib, 200000))
                             .bytes());
       },
       "Stream read error", BitmapBytes(2 << 20, 1)},

      // Chunk walks: many chunks, lengths that lie, rubbish after a complete picture.
      {"png_80000_one_byte_image_data_chunks",
       [] {
         const Bytes zlib = NoiseImageData(164, 164);
         PngBuilder png;
         png.Ihdr(Header(164, 164, 2));
         for (char byte : zlib)
           png.Chunk("IDAT", Bytes(1, byte));
         return ToVector(png.Iend().bytes());
       },
       "", BitmapBytes(164, 164)},
      {"png_400000_empty_image_data_chunks",
       [] {
         PngBuilder png;
         png.Ihdr(Header(64, 64, 2));
         for (int k = 0; k < 400000; ++k)
           png.Chunk("IDAT", "");
         return ToVector(png.Idat(Bytes(64 * (1 + 64 * 3), '\0')).Iend().bytes());
       },
       "", BitmapBytes(64, 64)},
      {"png_300000_chunks_before_a_late_palette",
       [] {
         PngBuilder png;
         png.Ihdr(Header(4, 4, 3));
         for (int k = 0; k < 300000; ++k)
           png.Chunk("tEXt", "a");
         png.Idat(Bytes(4 * 5, '\0'));
         return ToVector(png.Plte({0xFF0000}).Iend().bytes());
       },
       "", BitmapBytes(4, 4)},
      {"png_trailing_chunk_length_of_2pow32_minus_16",
       [] { return ToVector(OnePixel() + BE32(0xFFFFFFF0u) + "tEXt"); }, "", 4},
      {"png_trailing_cut_chunk_header", [] { return ToVector(OnePixel() + BE32(12) + "IE"); }, "",
       4},
      {"png_image_data_length_past_the_end",
       [] {
         return ToVector(PngBuilder()
                             .Ihdr(Header(1, 1, 2))
                             .Chunk("IDAT", Zlib(Bytes("\0\x7f\x7f\x7f", 4)), false, 0x7FFFFFF0u)
                             .bytes());
       },
       "", 4},
      {"png_ancillary_length_past_the_end",
       [] {
         return ToVector(PngBuilder()
                             .Ihdr(Header(1, 1, 2))
                             .Chunk("tEXt", "abc", false, 0x7FFFFFF0u)
                             .Idat(Bytes("\0\x7f\x7f\x7f", 4))
                             .bytes());
       },
       "Stream read error"},
      {"png_palette_length_past_the_end",
       [] {
         return ToVector(
             PngBuilder().Ihdr(Header(1, 1, 3)).Chunk("PLTE", "abc", false, 0x7FFFFFF0u).bytes());
       },
       "Stream read error"},
      {"png_palette_missing",
       [] { return ToVector(PngBuilder().Ihdr(Header(1, 1, 3)).Idat(Bytes(2, '\0')).bytes()); },
       "Palette not found"},
      {"png_palette_of_a_million_entries",
       [] {
         return ToVector(PngBuilder()
                             .Ihdr(Header(1, 1, 3))
                             .Chunk("PLTE", Bytes(3000000, '\x40'))
                             .Idat(Bytes(2, '\0'))
                             .bytes());
       },
       "", 4},
      {"png_palette_indexes_past_the_palette",
       [] {
         return ToVector(PngBuilder()
                             .Ihdr(Header(16, 16, 3))
                             .Plte({0x00FF00})
                             .Idat(Repeated(Bytes(1, '\0') + Bytes(16, '\xff'), 16))
                             .bytes());
       },
       "", BitmapBytes(16, 16)},
      {"png_header_crc_damaged",
       [] {
         return ToVector(PngBuilder().Chunk("IHDR", PngBuilder::IhdrData(kGiant), true).bytes());
       },
       "CRC32 Mismatch"},
      {"png_checksum_damaged_after_the_last_row",
       [] {
         Bytes zlib = Zlib(Bytes(4 * 13, '\0'));
         zlib.back() = static_cast<char>(zlib.back() ^ 1);
         return ToVector(PngBuilder().Ihdr(Header(4, 4, 2)).Chunk("IDAT", zlib).bytes());
       },
       "", BitmapBytes(4, 4)},

      // Zlib bombs that honestly fill what they promise.
      {"png_bomb_8192_x_4096_rgb8",
       [] {
         const Bytes zlib = ZlibWriter().Add(ZeroRow(8192 * 3), 4096).Finish();
         return ToVector(PngBuilder().Ihdr(Header(8192, 4096, 2)).Chunk("IDAT", zlib).bytes());
       },
       "", BitmapBytes(8192, 4096)},
      {"png_bomb_4096_x_4096_interlaced_rgb8",
       [] {
         // Every pass of a 4096-pixel-wide picture has rows of 4096 / columns-per-8 pixels.
         ZlibWriter zlib;
         const int columns[7] = {512, 512, 1024, 1024, 2048, 2048, 4096};
         const int rows[7] = {512, 512, 512, 1024, 1024, 2048, 2048};
         for (int p = 0; p < 7; ++p)
           zlib.Add(ZeroRow(columns[p] * 3), rows[p]);
         return ToVector(
             PngBuilder().Ihdr(Header(4096, 4096, 2, 8, 1)).Chunk("IDAT", zlib.Finish()).bytes());
       },
       "", BitmapBytes(4096, 4096)},
      {"png_bomb_4Mi_x_4_rgba16",
       [] {
         const Bytes zlib = ZlibWriter().Add(ZeroRow(int64_t{4} << 23), 4).Finish();
         return ToVector(PngBuilder().Ihdr(Header(4u << 20, 4, 6, 16)).Chunk("IDAT", zlib).bytes());
       },
       "", BitmapBytes(4 << 20, 4)},
      {"png_bomb_1_x_1000000_grey1",
       [] {
         const Bytes zlib = ZlibWriter().Add(Bytes("\0\x80", 2), 1000000).Finish();
         return ToVector(PngBuilder().Ihdr(Header(1, 1000000, 0, 1)).Chunk("IDAT", zlib).bytes());
       },
       "", BitmapBytes(1, 1000000)},
      {"png_bomb_0_x_1000000",
       [] {
         const Bytes zlib = ZlibWriter().Add(Bytes(1000000, '\0')).Finish();
         return ToVector(PngBuilder().Ihdr(Header(0, 1000000, 2)).Chunk("IDAT", zlib).bytes());
       },
       ""},
  };
}

}  // namespace vestrel::testing
