#include <string>

#include "gif/gif_builder.h"
#include "hostile/hostile_files.h"

namespace vestrel::testing {
namespace {

const std::vector<uint32_t> kTwoColors = {0x000000, 0xFFFFFF};
constexpr int64_t kBytesPerPixel = 3;

// A frame's fields written directly, so that any size, place and code size can be given.
Bytes Frame(int left, int top, int width, int height, int min_code_size, const Bytes& codes,
            uint8_t flags = 0) {
  Bytes out = {0x2C};
  for (int v : {left, top, width, height}) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  out.push_back(flags);
  out.push_back(static_cast<uint8_t>(min_code_size));
  const Bytes blocks = SubBlocks(codes);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

// One pixel of index 1: clear, 1, end at 3 bits.
const Bytes kOnePixel = LzwEncode({1}, 2);

Bytes Gif(int screen_width, int screen_height, const Bytes& blocks) {
  return GifBuilder(screen_width, screen_height, kTwoColors).Raw(blocks).Finish();
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// 3-bit codes: the clear code count times, then a literal and the end code.
Bytes ClearCodes(size_t count) {
  CodeWriter out;
  for (size_t i = 0; i < count; ++i)
    out.Put(4, 3);
  out.Put(1, 3);
  out.Put(5, 3);
  return out.bytes();
}

// A small file with every kind of block, and where each block starts.
struct EveryBlock {
  Bytes bytes;
  size_t comment, application, control, image, raster, second_image;
};

EveryBlock MakeEveryBlock() {
  EveryBlock file;
  GifBuilder gif(6, 4, kTwoColors);
  file.comment = gif.SoFar().size();
  gif.Comment({"made to be cut"});
  file.application = gif.SoFar().size();
  gif.Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0});
  file.control = gif.SoFar().size();
  gif.ControlExtension(5, 0, true);
  file.image = gif.SoFar().size();
  gif.Image(1, 1, 4, 2, {0, 1, 1, 0, 1, 0, 0, 1}, 2, true, {0xFF0000, 0x00FF00});
  file.raster = file.image + 10 + 6 + 1;  // descriptor, local table, code size
  file.second_image = gif.SoFar().size();
  gif.Image(0, 0, 6, 4, Bytes(24, 1));
  file.bytes = gif.Finish();
  return file;
}

void AddSizesAndPlaces(std::vector<HostileFile>& files) {
  files.push_back({"gif_huge_screen_one_pixel_frame",
                   [] { return Gif(65535, 5461, Frame(0, 0, 1, 1, 2, {})); },
                   "GIF image data too short for 65535 x 5461 pixels"});
  files.push_back({"gif_frame_far_right_of_a_tiny_screen",
                   [] { return Gif(1, 1, Frame(65535, 0, 65535, 2730, 2, {})); },
                   "GIF image data too short for 131070 x 2730 pixels"});
  files.push_back({"gif_one_pixel_frame_at_the_far_corner",
                   [] { return Gif(1, 1, Frame(65535, 65535, 1, 1, 2, kOnePixel)); },
                   "GIF image data too short for 65536 x 65536 pixels"});
  files.push_back({"gif_huge_frame_one_pixel_of_data",
                   [] { return Gif(1, 1, Frame(0, 0, 65535, 65535, 2, kOnePixel)); },
                   "GIF image data too short for 65535 x 65535 pixels"});
  files.push_back({"gif_huge_interlaced_frame_one_pixel_of_data",
                   [] { return Gif(16, 16, Frame(0, 0, 40000, 40000, 2, kOnePixel, 0x40)); },
                   "GIF image data too short for 40000 x 40000 pixels"});
  // Just over the blank area allowed beside what the data fills, and just within it.
  files.push_back({"gif_blank_screen_just_over_16_megapixels",
                   [] { return Gif(4097, 4096, Frame(0, 0, 1, 1, 2, kOnePixel)); },
                   "GIF image data too short for 4097 x 4096 pixels"});
  files.push_back({"gif_blank_screen_of_16_megapixels",
                   [] { return Gif(4096, 4096, Frame(4095, 4095, 1, 1, 2, kOnePixel)); }, "",
                   kBytesPerPixel});
  // A frame with no pixels and a long raster that is read to its end code and drawn nowhere.
  files.push_back({"gif_empty_frame_long_raster",
                   [] { return Gif(2, 2, Frame(0, 0, 0, 0, 2, ClearCodes(1 << 22))); }, ""});
}

void AddLzwBombs(std::vector<HostileFile>& files) {
  // The data can fill these pictures: they decode, within the bitmap's budget.
  files.push_back({"gif_lzw_bomb_fills_6000_x_6000",
                   [] { return Gif(1, 1, Frame(0, 0, 6000, 6000, 2, LzwBomb(36000000))); }, "",
                   kBytesPerPixel * 6000 * 6000});
  files.push_back(
      {"gif_lzw_bomb_fills_an_interlaced_4000_x_4000",
       [] { return Gif(4000, 4000, Frame(0, 0, 4000, 4000, 2, LzwBomb(16000000), 0x40)); }, "",
       kBytesPerPixel * 4000 * 4000});
  // Far more pixels than the frame has: the rest is decoded and dropped, not drawn.
  files.push_back({"gif_lzw_bomb_into_one_pixel",
                   [] { return Gif(1, 1, Frame(0, 0, 1, 1, 2, LzwBomb(int64_t{3} << 30))); }, "",
                   kBytesPerPixel});
  // Enough data for the picture, but the picture passes the bitmap limit.
  files.push_back({"gif_lzw_bomb_beyond_the_bitmap_limit",
                   [] { return Gif(1, 1, Frame(0, 0, 30000, 30000, 2, LzwBomb(900000000))); },
                   "Bitmap of 30000 x 30000 pixels is too large"});
  // A bomb that cannot fill its frame.
  files.push_back({"gif_lzw_bomb_too_short_for_its_frame",
                   [] { return Gif(1, 1, Frame(0, 0, 20000, 20000, 2, LzwBomb(27000000))); },
                   "GIF image data too short for 20000 x 20000 pixels"});
}

void AddCodeStreams(std::vector<HostileFile>& files) {
  for (int size : {0, 1, 10, 12, 255})
    files.push_back({"gif_min_code_size_" + std::to_string(size),
                     [size] { return Gif(1, 1, Frame(0, 0, 1, 1, size, kOnePixel)); },
                     "Invalid LZW Code Size: " + std::to_string(size)});
  files.push_back({"gif_code_beyond_the_table",
                   [] {
                     CodeWriter codes;
                     for (int code : {4, 1, 7})
                       codes.Put(code, 3);
                     return Gif(4, 1, Frame(0, 0, 4, 1, 2, codes.bytes()));
                   },
                   "Invalid stream format"});
  files.push_back({"gif_clear_code_then_end_code",
                   [] {
                     CodeWriter codes;
                     codes.Put(4, 3);
                     codes.Put(5, 3);
                     return Gif(1, 1, Frame(0, 0, 1, 1, 2, codes.bytes()));
                   },
                   "Invalid stream format"});
  files.push_back({"gif_raster_without_end_code",
                   [] { return Gif(4, 1, Frame(0, 0, 4, 1, 2, Bytes(3, 0x44))); },
                   "Can not read stream"});
  files.push_back({"gif_eleven_million_clear_codes",
                   [] { return Gif(1, 1, Frame(0, 0, 1, 1, 2, ClearCodes(11000000))); }, "",
                   kBytesPerPixel});
  // Noise that fills the table again and again without a clear code.
  files.push_back({"gif_deferred_clear_for_a_megabyte",
                   [] {
                     Bytes noise(3000000);
                     uint32_t seed = 1;
                     for (uint8_t& v : noise) {
                       seed = seed * 1103515245 + 12345;
                       v = static_cast<uint8_t>(seed >> 16 & 3);
                     }
                     return Gif(1, 1, Frame(0, 0, 3000, 1000, 2, LzwEncode(noise, 2, false)));
                   },
                   "", kBytesPerPixel * 3000 * 1000});
}

void AddBlockChains(std::vector<HostileFile>& files) {
  const Bytes frame = Frame(0, 0, 1, 1, 2, kOnePixel);
  // Only the first frame is drawn; the model of the others stays within the file's budget.
  files.push_back({"gif_600000_frames", [frame] { return Gif(1, 1, Repeated(frame, 600000)); }, "",
                   kBytesPerPixel});
  files.push_back({"gif_600000_frames_with_control_extensions",
                   [frame] {
                     return Gif(1, 1, Repeated(Join({{0x21, 0xF9, 0, 0}, frame}), 600000));
                   },
                   "", kBytesPerPixel});
  files.push_back({"gif_5000_frames_with_local_tables",
                   [] {
                     const Bytes table(768, 0x80);
                     Bytes one = Frame(0, 0, 1, 1, 2, kOnePixel, 0x87);
                     one.insert(one.begin() + 10, table.begin(), table.end());
                     return Gif(1, 1, Repeated(one, 5000));
                   },
                   "", kBytesPerPixel});
  // Blocks that keep an object each, in front of the first image: the model outgrows the file.
  files.push_back({"gif_three_million_empty_comments",
                   [frame] {
                     return Gif(1, 1, Join({Repeated({0x21, 0xFE, 0}, 3000000), frame}));
                   },
                   "Too many GIF blocks for a file of"});
  files.push_back({"gif_two_million_control_extensions_before_one_image",
                   [frame] {
                     return Gif(1, 1, Join({Repeated({0x21, 0xF9, 0, 0}, 2000000), frame}));
                   },
                   "Too many GIF blocks for a file of"});
  files.push_back(
      {"gif_comment_of_four_million_one_byte_lines",
       [frame] {
         return Gif(1, 1, Join({{0x21, 0xFE}, Repeated({1, 'x'}, 4000000), {0}, frame}));
       },
       "Too many GIF blocks for a file of"});
  files.push_back(
      {"gif_plain_text_of_four_million_one_byte_lines",
       [frame] {
         return Gif(
             1, 1, Join({{0x21, 0x01, 12}, Bytes(12, 1), Repeated({1, 'x'}, 4000000), {0}, frame}));
       },
       "Too many GIF blocks for a file of"});
  // Blocks that keep nothing, or only their bytes.
  files.push_back({"gif_three_million_unknown_extensions",
                   [frame] {
                     return Gif(1, 1, Join({Repeated({0x21, 0x42, 0}, 3000000), frame}));
                   },
                   "", kBytesPerPixel});
  files.push_back(
      {"gif_application_extension_of_8_megabytes",
       [frame] {
         Bytes block = {255};
         block.resize(256, 'a');
         return Gif(1, 1,
                    Join({{0x21, 0xFF, 11}, Bytes(11, 'A'), Repeated(block, 32000), {0}, frame}));
       },
       "", kBytesPerPixel});
  files.push_back({"gif_raster_in_four_million_one_byte_sub_blocks",
                   [] {
                     const Bytes codes = ClearCodes(10000000);
                     Bytes raster = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2};
                     for (uint8_t b : codes)
                       raster.insert(raster.end(), {1, b});
                     raster.push_back(0);
                     return Gif(1, 1, raster);
                   },
                   "", kBytesPerPixel});
}

// Cut inside each block. Without its trailer a file's parse fails, so loading selects no frame
// and the parse error is what is reported. (The GIF library's tests cut a file at every byte.)
void AddCuts(std::vector<HostileFile>& files) {
  const EveryBlock file = MakeEveryBlock();
  const struct {
    const char* where;
    size_t length;
  } cuts[] = {
      {"screen_descriptor", 9},
      {"global_table", file.comment - 2},
      {"comment", file.comment + 5},
      {"application_extension", file.application + 9},
      {"control_extension", file.control + 5},
      {"image_descriptor", file.image + 4},
      {"local_table", file.raster - 3},
      {"raster", file.raster + 3},
      {"second_image", file.second_image + 4},
      {"trailer", file.bytes.size() - 1},
  };
  for (const auto& cut : cuts)
    files.push_back({std::string("gif_cut_in_the_") + cut.where,
                     [bytes = file.bytes, length = cut.length] {
                       return Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length));
                     },
                     "Invalid GIF format seperator: $0"});
  files.push_back({"gif_cut_in_the_signature",
                   [] {
                     return Bytes{'G', 'I', 'F'};
                   },
                   "Unknown image format"});
}

}  // namespace

std::vector<HostileFile> GifHostileFiles() {
  std::vector<HostileFile> files = {
      {"gif_screen_without_frames", [] { return GifBuilder(1, 1, kTwoColors).Finish(); },
       "List index out of bounds"},
  };
  AddSizesAndPlaces(files);
  AddLzwBombs(files);
  AddCodeStreams(files);
  AddBlockChains(files);
  AddCuts(files);
  return files;
}

}  // namespace vestrel::testing
