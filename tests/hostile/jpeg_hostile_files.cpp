#include <jerror.h>

#include <string>

#include "hostile/hostile_files.h"
#include "jpeg/jpeg_builder.h"

namespace vestrel::testing {
namespace {

using B = JpegBuilder;
using Bytes = std::vector<uint8_t>;

// The file with the markers of prefix put right after its start of image.
Bytes Join(const B& prefix, const Bytes& file) {
  Bytes joined = prefix.bytes();
  joined.insert(joined.end(), file.begin() + 2, file.end());
  return joined;
}

// imgdump's message for a codec error, up to the end of its line.
std::string CodecError(int code) {
  return "JPEG error #" + std::to_string(code) + "\n";
}

// A picture that decodes, and what its bitmap may cost.
HostileFile Decodes(std::string name, std::function<Bytes()> make, int64_t width, int64_t height,
                    double factor = kBaselineJpegFactor, int bits = 24) {
  return {std::move(name), std::move(make), "", BitmapBytes(width, height, bits), factor};
}

HostileFile Fails(std::string name, std::function<Bytes()> make, std::string error) {
  return {std::move(name), std::move(make), std::move(error)};
}

// The frame and scan headers of a baseline picture, with no scan data.
B BaselineHeaders(uint32_t width, uint32_t height, std::vector<B::Component> components,
                  uint8_t frame = 0xC0) {
  B jpeg;
  jpeg.Tables().Sof(frame, width, height, components);
  std::vector<int> ids;
  for (const B::Component& c : components)
    ids.push_back(c.id);
  jpeg.Sos(ids);
  return jpeg;
}

// A progressive picture: the DC scan of every component, then `scans` scans of the AC
// coefficients, one component at a time in turn; no scan has data.
Bytes EmptyScans(uint8_t frame, uint32_t width, uint32_t height,
                 std::vector<B::Component> components, int scans) {
  B jpeg;
  jpeg.Tables().Sof(frame, width, height, components);
  std::vector<int> ids;
  for (const B::Component& c : components)
    ids.push_back(c.id);
  jpeg.Sos(ids, 0, 0);
  for (int i = 0; i < scans; ++i)
    jpeg.Sos({ids[i % ids.size()]}, 1, 63);
  return jpeg.Eoi().bytes();
}

// A complete 64 x 64 picture at 2 x 2 luma sampling: every block a DC difference of 0 and an
// end of block, two bits.
Bytes SmallPicture() {
  return BaselineHeaders(64, 64, B::Ycc(2, 2)).Raw(Bytes(16 * 6 * 2 / 8, 0x00)).Eoi().bytes();
}

// The small picture cut after its first `keep` bytes: a codec error while the headers are
// incomplete, the rest of the picture filled in after that.
HostileFile Cut(std::string name, size_t keep) {
  auto make = [keep] {
    Bytes file = SmallPicture();
    file.resize(keep);
    return file;
  };
  const size_t headers = BaselineHeaders(64, 64, B::Ycc(2, 2)).bytes().size();
  if (keep < headers) return Fails(std::move(name), make, "JPEG error");
  return Decodes(std::move(name), make, 64, 64);
}

}  // namespace

std::vector<HostileFile> JpegHostileFiles() {
  const std::string too_many_scans = "JPEG file has more than";
  const std::string scans_cover_too_much = "JPEG scans cover the picture more than";
  std::vector<HostileFile> files = {
      Fails(
          "jpeg_start_and_end_only",
          [] {
            return Bytes{0xFF, 0xD8, 0xFF, 0xD9};
          },
          "JPEG error"),

      // ---- Huge frames with next to no data: one bitmap and no more ----
      Decodes(
          "jpeg_baseline_huge_frame_without_data",
          [] { return BaselineHeaders(18900, 18900, B::Ycc(2, 2)).Eoi().bytes(); }, 18900, 18900),
      Decodes(
          "jpeg_baseline_huge_frame_cut_after_the_scan_header",
          [] { return BaselineHeaders(18900, 18900, B::Ycc(1, 1)).bytes(); }, 18900, 18900),
      Decodes(
          "jpeg_baseline_huge_frame_with_a_little_data",
          [] { return BaselineHeaders(16384, 16384, B::Ycc(1, 1)).Raw(Bytes(3000, 0)).bytes(); },
          16384, 16384),
      Decodes(
          "jpeg_baseline_largest_bitmap_without_data",
          [] { return BaselineHeaders(65500, 5464, B::Ycc(1, 1)).Eoi().bytes(); }, 65500, 5464),
      Fails(
          "jpeg_baseline_frame_past_the_bitmap_limit",
          [] { return BaselineHeaders(65500, 5465, B::Ycc(1, 1)).Eoi().bytes(); }, "too large"),
      Fails(
          "jpeg_baseline_largest_frame",
          [] { return BaselineHeaders(65500, 65500, B::Ycc(2, 2)).Eoi().bytes(); }, "too large"),
      Decodes(
          "jpeg_baseline_widest_row_at_four_by_two_sampling",
          [] { return BaselineHeaders(65500, 1, B::Ycc(4, 2)).Eoi().bytes(); }, 65500, 1),
      Decodes(
          "jpeg_baseline_huge_frame_at_two_by_four_sampling",
          [] { return BaselineHeaders(16384, 16384, B::Ycc(2, 4)).Eoi().bytes(); }, 16384, 16384),
      Decodes(
          "jpeg_gray_huge_frame_without_data",
          [] { return BaselineHeaders(16384, 16384, B::Gray()).Eoi().bytes(); }, 16384, 16384,
          kBaselineJpegFactor, 8),  // gray files decode to 8-bit palette bitmaps
      Decodes(
          "jpeg_cmyk_huge_frame_without_data",
          [] { return Join(B().Adobe(0), BaselineHeaders(12000, 12000, B::Cmyk()).bytes()); },
          12000, 12000),
      Decodes(
          "jpeg_ycck_huge_frame_without_data",
          [] { return Join(B().Adobe(2), BaselineHeaders(12000, 12000, B::Cmyk()).bytes()); },
          12000, 12000),
      Decodes(
          "jpeg_arithmetic_huge_frame_without_data",
          [] { return BaselineHeaders(18900, 18900, B::Ycc(2, 2), 0xC9).Eoi().bytes(); }, 18900,
          18900),

      // ---- Restart markers ----
      Decodes(
          "jpeg_restart_interval_without_markers",
          [] { return Join(B().Dri(1), BaselineHeaders(18900, 18900, B::Ycc(2, 2)).bytes()); },
          18900, 18900),
      Decodes(
          "jpeg_restart_marker_flood",
          [] {
            // 8192 x 8192 at 2 x 2: 262144 MCUs, each an empty restart interval.
            B jpeg = BaselineHeaders(8192, 8192, B::Ycc(2, 2));
            for (int i = 0; i < 512 * 512; ++i)
              jpeg.Marker(static_cast<uint8_t>(0xD0 + i % 8));
            return Join(B().Dri(1), jpeg.Eoi().bytes());
          },
          8192, 8192),
      Decodes(
          "jpeg_restart_markers_out_of_order",
          [] {
            B jpeg = BaselineHeaders(8192, 8192, B::Ycc(2, 2));
            for (int i = 0; i < 512 * 512; ++i)
              jpeg.Marker(static_cast<uint8_t>(0xD0 + i * 5 % 8)).Raw({0x12, 0x34});
            return Join(B().Dri(1), jpeg.Eoi().bytes());
          },
          8192, 8192),

      // ---- Marker floods: time and memory follow the file ----
      Decodes(
          "jpeg_empty_comment_flood",
          [] {
            B jpeg;
            for (int i = 0; i < 1000000; ++i)
              jpeg.Segment(0xFE, {});
            return Join(jpeg, SmallPicture());
          },
          64, 64),
      Decodes(
          "jpeg_largest_comments",
          [] {
            B jpeg;
            for (int i = 0; i < 100; ++i)
              jpeg.Segment(0xFE, Bytes(65533, 'x'));
            return Join(jpeg, SmallPicture());
          },
          64, 64),
      Decodes(
          "jpeg_table_flood",
          [] {
            B jpeg;
            for (int i = 0; i < 50000; ++i)
              jpeg.Dqt(i % 4).Dht(i % 2, i % 4, 0);
            return Join(jpeg, SmallPicture());
          },
          64, 64),
      Decodes(
          "jpeg_application_marker_flood",
          [] {
            B jpeg;
            for (int i = 0; i < 100000; ++i) {
              jpeg.Adobe(i % 3);
              jpeg.Segment(0xE0, {'J', 'F', 'I', 'F', 0, 1, 2, 0, 0, 1, 0, 1, 0, 0});
            }
            return Join(jpeg, SmallPicture());
          },
          64, 64),
      Fails(
          "jpeg_bad_huffman_table",
          [] {
            Bytes table{0x00};
            table.resize(17, 200);  // far more codes than 16 bits can tell apart
            return B().Segment(0xC4, table).bytes();
          },
          CodecError(JERR_BAD_HUFF_TABLE)),

      // ---- Frames no decoder of this codec takes ----
      Fails(
          "jpeg_ten_components",
          [] {
            std::vector<B::Component> components;
            for (int id = 1; id <= 10; ++id)
              components.push_back({id});
            return B().Tables().Sof(0xC0, 8000, 8000, components).Sos({1}).Eoi().bytes();
          },
          CodecError(JERR_CONVERSION_NOTIMPL)),
      Fails(
          "jpeg_two_hundred_fifty_five_components",
          [] {
            std::vector<B::Component> components;
            for (int id = 1; id <= 255; ++id)
              components.push_back({id});
            return B().Tables().Sof(0xC0, 8000, 8000, components).Sos({1}).bytes();
          },
          CodecError(JERR_COMPONENT_COUNT)),
      Fails(
          "jpeg_fractional_sampling",
          [] {
            return BaselineHeaders(8000, 8000, {{1, 3, 1}, {2, 2, 1}, {3, 1, 1}}).Eoi().bytes();
          },
          CodecError(JERR_FRACT_SAMPLE_NOTIMPL)),
      Fails(
          "jpeg_sampling_factor_past_four",
          [] { return BaselineHeaders(8000, 8000, B::Ycc(5, 1)).Eoi().bytes(); },
          CodecError(JERR_BAD_SAMPLING)),
      Fails(
          "jpeg_twelve_bit_samples",
          [] {
            return B().Tables().Sof(0xC1, 18900, 18900, B::Ycc(), 12).Sos({1, 2, 3}).bytes();
          },
          CodecError(JERR_BAD_PRECISION)),
      Fails(
          "jpeg_lossless_frame",
          [] { return BaselineHeaders(18900, 18900, B::Ycc(), 0xC3).Eoi().bytes(); },
          CodecError(JERR_SOF_UNSUPPORTED)),
      Fails(
          "jpeg_hierarchical_frame",
          [] { return BaselineHeaders(18900, 18900, B::Ycc(), 0xC5).Eoi().bytes(); },
          CodecError(JERR_SOF_UNSUPPORTED)),
      Fails(
          "jpeg_height_left_to_a_later_marker",
          [] { return BaselineHeaders(18900, 0, B::Ycc()).Eoi().bytes(); },
          CodecError(JERR_EMPTY_IMAGE)),
      Fails(
          "jpeg_two_frames",
          [] {
            return B()
                .Tables()
                .Sof(0xC0, 8, 8, B::Gray())
                .Sof(0xC0, 18900, 18900, B::Ycc())
                .bytes();
          },
          CodecError(JERR_SOF_DUPLICATE)),
      Fails(
          "jpeg_scan_before_the_frame",
          [] { return B().Tables().Sos({1}).Sof(0xC0, 18900, 18900, B::Gray()).bytes(); },
          CodecError(JERR_SOS_NO_SOF)),

      // ---- Progressive: the coefficients of the whole picture, and bounded scans ----
      Decodes(
          "jpeg_progressive_huge_frame_with_empty_scans",
          [] { return EmptyScans(0xC2, 9000, 9000, B::Ycc(1, 1), 9); }, 9000, 9000,
          kProgressiveJpegFactor),
      Decodes(
          "jpeg_progressive_huge_frame_cut_in_the_first_scan",
          [] {
            B jpeg;
            jpeg.Tables().Sof(0xC2, 12000, 12000, B::Ycc(2, 2)).Sos({1, 2, 3}, 0, 0);
            return jpeg.Raw(Bytes(100, 0x00)).bytes();
          },
          12000, 12000, kProgressiveJpegFactor),
      Decodes(
          "jpeg_progressive_cmyk_within_its_share",
          [] { return Join(B().Adobe(0), EmptyScans(0xC2, 4000, 4000, B::Cmyk(), 12)); }, 4000,
          4000, kProgressiveJpegFactor),
      Fails(
          "jpeg_progressive_cmyk_past_its_share",
          [] { return Join(B().Adobe(0), EmptyScans(0xC2, 8000, 8000, B::Cmyk(), 12)); },
          CodecError(JERR_NO_BACKING_STORE)),
      Fails(
          "jpeg_progressive_coefficients_past_the_limit",
          [] { return EmptyScans(0xC2, 18000, 18000, B::Ycc(1, 1), 9); },
          CodecError(JERR_NO_BACKING_STORE)),
      Fails(
          "jpeg_progressive_400000_scans_of_a_small_picture",
          [] { return EmptyScans(0xC2, 1536, 1536, B::Ycc(2, 2), 400000); }, scans_cover_too_much),
      Fails(
          "jpeg_progressive_10000_scans_of_a_huge_picture",
          [] { return EmptyScans(0xC2, 13000, 13000, B::Ycc(1, 1), 10000); }, scans_cover_too_much),
      Fails(
          "jpeg_progressive_repeated_dc_scans",
          [] {
            B jpeg;
            jpeg.Tables().Sof(0xC2, 13000, 13000, B::Ycc(1, 1));
            for (int i = 0; i < 1000; ++i)
              jpeg.Sos({1, 2, 3}, 0, 0);
            return jpeg.Eoi().bytes();
          },
          scans_cover_too_much),
      Fails(
          "jpeg_progressive_scans_of_the_smallest_component",
          [] {
            // Luma at 4 x 4: a chroma scan covers an eighteenth of the blocks.
            B jpeg;
            jpeg.Tables().Sof(0xC2, 1536, 1536, B::Ycc(4, 4));
            jpeg.Sos({1}, 0, 0).Sos({2}, 0, 0).Sos({3}, 0, 0);
            for (int i = 0; i < 1000; ++i)
              jpeg.Sos({2}, 1, 63);
            return jpeg.Eoi().bytes();
          },
          too_many_scans),
      Fails(
          "jpeg_arithmetic_progressive_scan_flood",
          [] { return EmptyScans(0xCA, 13000, 13000, B::Ycc(1, 1), 10000); }, scans_cover_too_much),
      Fails(
          "jpeg_baseline_followed_by_more_scans",
          [] {
            B jpeg = BaselineHeaders(64, 64, B::Ycc(2, 2));
            jpeg.Raw(Bytes(48, 0x00));
            for (int i = 0; i < 100000; ++i)
              jpeg.Sos({1, 2, 3});
            return jpeg.bytes();
          },
          CodecError(JERR_EOI_EXPECTED)),
  };

  // ---- A small picture cut at each of its parts ----
  const size_t headers = BaselineHeaders(64, 64, B::Ycc(2, 2)).bytes().size();
  for (const auto& [name, keep] :
       std::vector<std::pair<std::string, size_t>>{{"jpeg_cut_after_the_first_marker", 4},
                                                   {"jpeg_cut_in_the_quantization_table", 30},
                                                   {"jpeg_cut_in_a_huffman_table", 75},
                                                   {"jpeg_cut_in_the_frame_header", headers - 20},
                                                   {"jpeg_cut_in_the_scan_header", headers - 5},
                                                   {"jpeg_cut_after_the_scan_header", headers},
                                                   {"jpeg_cut_in_the_scan", headers + 10}})
    files.push_back(Cut(name, keep));
  return files;
}

}  // namespace vestrel::testing
