// Every JPEG of the peer test data decodes, through the graphic assigned to a bitmap as the
// image loader does it, to exactly its reference dump, except that where a file's data ends
// early the rows it does not reach are white (the reference decoder makes them up); files the
// reference decoder rejects fail with a JPEG or stream error.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "jpeg/jpeg_codec.h"
#include "jpeg/jpeg_image.h"
#include "jpeg_fixtures.h"

namespace vestrel {
namespace {

using testing::Bytes;

struct ManifestEntry {
  std::string file;  // without the "jpeg/" folder
  std::string status;
  std::vector<std::string> refs;
  bool data_ends_early;  // the reference decoder warned of a premature end
};

std::vector<ManifestEntry> JpegManifest(const std::string& peers) {
  std::vector<ManifestEntry> entries;
  std::ifstream manifest(peers + "/refs/MANIFEST.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    if (fields.size() < 4 || fields[0].rfind("jpeg/", 0) != 0) continue;
    const bool cut = fields.size() > 4 && fields[4].find("remature end") != std::string::npos;
    ManifestEntry entry{fields[0].substr(5), fields[1], {}, cut};
    std::stringstream refs(fields[3]);
    for (std::string ref; std::getline(refs, ref, ',');)
      if (ref != "-") entry.refs.push_back(ref);
    entries.push_back(entry);
  }
  return entries;
}

Bytes Dump(TBitmap& bitmap) {
  Bytes dump(8);
  const uint32_t w = static_cast<uint32_t>(bitmap.Width()),
                 h = static_cast<uint32_t>(bitmap.Height());
  for (int k = 0; k < 4; ++k) {
    dump[k] = static_cast<uint8_t>(w >> (8 * k));
    dump[4 + k] = static_cast<uint8_t>(h >> (8 * k));
  }
  const Bytes pixels = testing::PixelsBGR(bitmap);
  dump.insert(dump.end(), pixels.begin(), pixels.end());
  return dump;
}

// Whether dump equals the reference dump expected: exactly, or, for a file whose data ends
// early, down to some row and all white from there on.
bool SameDump(const Bytes& dump, const Bytes& expected, bool data_ends_early) {
  if (dump == expected) return true;
  if (!data_ends_early || dump.size() != expected.size() || dump.size() < 8) return false;
  // The sizes are the same; the pixels differ from some byte on (the headers may differ too).
  const auto difference = std::mismatch(dump.begin() + 8, dump.end(), expected.begin() + 8).first;
  const uint32_t width = dump[0] | dump[1] << 8 | dump[2] << 16 | uint32_t{dump[3]} << 24;
  if (difference == dump.end() || width == 0) return false;
  const size_t first_difference = static_cast<size_t>(difference - dump.begin());
  const size_t row_start = 8 + (first_difference - 8) / (3 * width) * (3 * width);
  return std::all_of(dump.begin() + static_cast<long>(row_start), dump.end(),
                     [](uint8_t byte) { return byte == 255; });
}

// Loads the file into a graphic and assigns that to a bitmap.
void DecodeAsTheLoaderDoes(const Bytes& file, TBitmap& bitmap) {
  TMemoryStream stream;
  testing::Load(stream, file);
  TJpegImage image;
  image.SetOutputDepth(TJpegOutputDepth::odTrueColor);
  image.LoadFromStream(stream);
  bitmap.Assign(image);
}

TEST(JpegConformance, PeerFilesDecodeToTheirReferenceDumps) {
  const std::string peers = testing::PeersDir();
  if (peers.empty()) GTEST_SKIP() << "peer test data not found at " << VESTREL_PEERS_DIR;
  const std::vector<ManifestEntry> entries = JpegManifest(peers);
  ASSERT_FALSE(entries.empty());
  int decoded = 0, rejected = 0;
  for (const ManifestEntry& entry : entries) {
    SCOPED_TRACE(entry.file);
    Bytes file;
    ASSERT_TRUE(testing::ReadFile(peers + "/jpeg/" + entry.file, file));
    if (entry.status == "ok") {
      // Grayscale files decode to 236-colour palette bitmaps: their reference is the quantized one.
      std::string ref = entry.refs.at(0);
      for (const std::string& r : entry.refs)
        if (r.find(".q236.") != std::string::npos) ref = r;
      Bytes expected;
      ASSERT_TRUE(testing::ReadFile(peers + "/refs/" + ref, expected));
      TBitmap bitmap;
      try {
        DecodeAsTheLoaderDoes(file, bitmap);
      } catch (const std::exception& e) {
        ADD_FAILURE() << "raised " << e.what();
        continue;
      }
      const Bytes dump = Dump(bitmap);
      EXPECT_EQ(dump.size(), expected.size());
      EXPECT_TRUE(SameDump(dump, expected, entry.data_ends_early)) << "differs from " << ref;
      ++decoded;
    } else {
      // Rejected and unrecognised files: a JPEG or stream error, or a decode, never a crash.
      TBitmap bitmap;
      try {
        DecodeAsTheLoaderDoes(file, bitmap);
        EXPECT_NE(entry.status, "rejected") << "decoded a file the reference rejects";
      } catch (const EJPEG&) {
        ++rejected;
      } catch (const EStreamError&) {
        ++rejected;
      }
    }
  }
  EXPECT_GT(decoded, 50);
  EXPECT_GT(rejected, 10);
}

}  // namespace
}  // namespace vestrel
