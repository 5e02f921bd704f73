// Windows bitmap files against the platform bitmap's reader: run-length data that runs, skips and
// jumps where it should not, headers that promise pixels the file does not hold, sizes whose
// products pass 64 bits, odd headers, masks and colour tables.
#include "hostile/hostile_files.h"

namespace vestrel::testing {
namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct BmpFields {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  uint32_t header_size = 40;
  int64_t pixel_offset = -1;   // -1: right after the headers and the colour table
  uint32_t table_entries = 0;  // colour table entries written
};

// A file header, an info header, the masks given, the colour table and the pixel data.
std::vector<uint8_t> Bmp(const BmpFields& f, const std::vector<uint8_t>& pixels,
                         const std::vector<uint32_t>& masks = {}) {
  std::vector<uint8_t> out{'B', 'M'};
  const uint32_t headers = 14 + 40 + 4 * static_cast<uint32_t>(masks.size());
  const uint32_t offset =
      f.pixel_offset >= 0 ? static_cast<uint32_t>(f.pixel_offset) : headers + 4 * f.table_entries;
  PutLE32(out, offset + static_cast<uint32_t>(pixels.size()));
  PutLE32(out, 0);
  PutLE32(out, offset);
  PutLE32(out, f.header_size);
  PutLE32(out, static_cast<uint32_t>(f.width));
  PutLE32(out, static_cast<uint32_t>(f.height));
  PutLE16(out, 1);
  PutLE16(out, f.bits);
  PutLE32(out, f.compression);
  PutLE32(out, static_cast<uint32_t>(pixels.size()));
  PutLE32(out, 2835);
  PutLE32(out, 2835);
  PutLE32(out, f.colors_used);
  PutLE32(out, 0);
  for (uint32_t mask : masks)
    PutLE32(out, mask);
  for (uint32_t k = 0; k < f.table_entries; ++k)
    PutLE32(out, k * 0x010101u);
  out.insert(out.end(), pixels.begin(), pixels.end());
  return out;
}

BmpFields RunLength(int32_t width, int32_t height, bool four = false) {
  BmpFields f;
  f.width = width;
  f.height = height;
  f.bits = four ? 4 : 8;
  f.compression = four ? kRle4 : kRle8;
  f.table_entries = four ? 16 : 256;
  return f;
}

// codes repeated times times.
std::vector<uint8_t> Codes(std::initializer_list<uint8_t> codes, int64_t times) {
  std::vector<uint8_t> out;
  out.reserve(codes.size() * static_cast<size_t>(times));
  for (int64_t k = 0; k < times; ++k)
    out.insert(out.end(), codes);
  return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

std::vector<HostileFile> BmpHostileFiles() {
  return {
      {"bmp_file_header_only",
       [] {
         std::vector<uint8_t> out{'B', 'M'};
         out.resize(14);
         return out;
       },
       "Bitmap image is not valid"},

      // Run-length columns that once grew without end and wrapped past 2^31.
      {"bmp_rle8_1x1_followed_by_17_MB_of_runs",
       [] {
         return Bmp(RunLength(1, 1), Codes({255, 1}, 8500000));
       },
       "", 4},
      {"bmp_rle4_1x1_followed_by_17_MB_of_runs",
       [] {
         return Bmp(RunLength(1, 1, true), Codes({255, 0x12}, 8500000));
       },
       "", 4},
      {"bmp_rle8_1x2_followed_by_34_MB_of_deltas_to_the_right",
       [] {
         return Bmp(RunLength(1, 2), Codes({0, 2, 255, 0}, 8500000));
       },
       "", 8},
      {"bmp_rle8_1x2_followed_by_26_MB_of_runs_and_deltas",
       [] {
         return Bmp(RunLength(1, 2), Codes({255, 1, 0, 2, 255, 0}, 4300000));
       },
       "", 8},

      // Large pictures whose data fills few or none of their pixels.
      {"bmp_rle8_16384x16384_of_end_of_line_codes",
       [] {
         return Bmp(RunLength(16384, 16384), Codes({0, 0}, 16384));
       },
       "run-length data fills 0 of 16384 x 16384 pixels"},
      {"bmp_rle4_16384x16384_of_end_of_line_codes",
       [] {
         return Bmp(RunLength(16384, 16384, true), Codes({0, 0}, 16384));
       },
       "run-length data fills 0 of 16384 x 16384 pixels"},
      {"bmp_rle8_16384x16384_of_deltas",
       [] {
         return Bmp(RunLength(16384, 16384), Codes({0, 2, 255, 255}, 100000));
       },
       "run-length data fills 0 of 16384 x 16384 pixels"},
      {"bmp_rle8_16384x16384_of_runs_past_the_row_ends",
       [] {
         // Every row starts with a run that fills it, then runs on past its end.
         return Bmp(RunLength(16384, 16384), Codes({255, 7}, 65) + Codes({255, 7, 0, 0}, 16383));
       },
       "run-length data fills"},
      // Unfilled run-length pictures are allowed up to 16 megapixels, and refused past it.
      {"bmp_rle8_4096x4096_of_end_of_line_codes",
       [] {
         return Bmp(RunLength(4096, 4096), Codes({0, 0}, 4096));
       },
       ""},
      {"bmp_rle8_4097x4096_of_end_of_line_codes",
       [] {
         return Bmp(RunLength(4097, 4096), Codes({0, 0}, 4096));
       },
       "run-length data fills 0 of 4097 x 4096 pixels"},

      // Run-length pictures that honestly fill what they claim.
      {"bmp_rle8_4608x4608_filled_by_runs",
       [] {
         // 18 runs of 255 and one of 18 pixels, then the end of the line, in every row.
         return Bmp(
             RunLength(4608, 4608),
             Codes({255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9,
                    255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 255, 9, 18,  9, 0,   0},
                   4608));
       },
       "", BitmapBytes(4608, 4608, 8)},
      {"bmp_rle8_runs_then_bad_escapes",
       [] {
         // An absolute run that needs more bytes than are left, after a delta cut in half.
         return Bmp(RunLength(64, 64),
                    Codes({64, 3}, 10) + Codes({0, 2, 5}, 1) + Codes({0, 200, 1, 2, 3}, 1));
       },
       "", BitmapBytes(64, 64, 8)},
      {"bmp_rle_top_down",
       [] {
         BmpFields f = RunLength(4, -4);
         return Bmp(f, Codes({4, 1, 0, 0}, 4));
       },
       "RLE8 needs 8 bits per pixel, bottom-up"},

      // Uncompressed pictures that claim more than the file holds.
      {"bmp_40000x40000_rgb24_with_4_bytes",
       [] {
         BmpFields f;
         f.width = f.height = 40000;
         return Bmp(f, {0, 0, 0, 0});
       },
       "pixel data truncated"},
      {"bmp_top_down_40000x40000_rgb24_with_4_bytes",
       [] {
         BmpFields f;
         f.width = 40000;
         f.height = -40000;
         return Bmp(f, {0, 0, 0, 0});
       },
       "pixel data truncated"},
      {"bmp_row_size_times_height_past_64_bits",
       [] {
         BmpFields f;
         f.width = 0x7FFFFFFF;
         f.height = 0x7FFFFFFF;
         f.bits = 32;
         return Bmp(f, {0, 0, 0, 0});
       },
       "pixel data truncated"},
      {"bmp_2048x2048_rgb24_one_row_short",
       [] {
         BmpFields f;
         f.width = f.height = 2048;
         return Bmp(f, std::vector<uint8_t>(2048 * 3 * 2047));
       },
       "pixel data truncated"},
      {"bmp_pixel_offset_past_the_end",
       [] {
         BmpFields f;
         f.pixel_offset = 0xFFFFFFF0u;
         return Bmp(f, {1, 2, 3, 0});
       },
       "pixel data missing"},
      {"bmp_rle8_pixel_offset_past_the_end",
       [] {
         BmpFields f = RunLength(16384, 16384);
         f.pixel_offset = 0x7FFFFFF0;
         return Bmp(f, Codes({255, 1}, 100));
       },
       "pixel data missing"},

      {"bmp_os2_core_65535x65535_with_4_bytes",
       [] {
         std::vector<uint8_t> out{'B', 'M'};
         PutLE32(out, 0);
         PutLE32(out, 0);
         PutLE32(out, 0);
         PutLE32(out, 12);
         PutLE16(out, 65535);
         PutLE16(out, 65535);
         PutLE16(out, 1);
         PutLE16(out, 24);
         PutLE32(out, 0);
         return out;
       },
       "pixel data truncated"},

      // Odd headers, masks and colour tables.
      {"bmp_info_header_of_4_GiB",
       [] {
         BmpFields f;
         f.header_size = 0xFFFFFFFFu;
         return Bmp(f, {0, 0, 0, 0});
       },
       "unknown info header size"},
      {"bmp_colour_table_of_2pow32_minus_1_entries",
       [] {
         BmpFields f;
         f.bits = 8;
         f.colors_used = 0xFFFFFFFFu;
         f.table_entries = 256;
         return Bmp(f, {0, 0, 0, 0});
       },
       "", 4},
      {"bmp_colour_table_cut_short",
       [] {
         BmpFields f;
         f.bits = 8;
         f.colors_used = 256;
         f.table_entries = 3;
         f.pixel_offset = 0;
         return Bmp(f, {});
       },
       "colour table truncated"},
      {"bmp_bit_fields_with_empty_and_full_masks",
       [] {
         BmpFields f;
         f.width = 2;
         f.bits = 32;
         f.compression = kBitFields;
         return Bmp(f, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 0xFFFFFFFFu, 0x80000001u});
       },
       "", 8},
      {"bmp_bit_fields_masks_missing",
       [] {
         BmpFields f;
         f.bits = 16;
         f.compression = kBitFields;
         f.pixel_offset = 0;
         return Bmp(f, {});
       },
       "bit-field masks missing"},
      {"bmp_1_bit_2pow31_minus_1_wide",
       [] {
         BmpFields f;
         f.width = 0x7FFFFFFF;
         f.bits = 1;
         return Bmp(f, std::vector<uint8_t>(4096));
       },
       "pixel data truncated"},
  };
}

}  // namespace vestrel::testing
