// Every GIF of the peer test set through the loader's rendering (first frame on the white
// logical screen), compared with the reference decodes listed in refs/MANIFEST.tsv.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gif/GifScreenRender.h"
#include "gif/QxGifData.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

const std::string kPeers = VESTREL_PEERS_DIR;

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  return std::ifstream(path).good();
}

struct ManifestEntry {
  std::string file;  // gif/NAME.gif
  std::string status;
  std::string notes;
};

std::vector<ManifestEntry> GifManifest() {
  std::vector<ManifestEntry> entries;
  std::ifstream in(kPeers + "/refs/MANIFEST.tsv");
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');)
      fields.push_back(field);
    if (fields.size() < 5 || fields[0].rfind("gif/", 0) != 0) continue;
    entries.push_back({fields[0], fields[1], fields[4]});
  }
  return entries;
}

// Files the reference decodes but this decoder, on purpose, does not: the expected error.
const std::map<std::string, std::string>& DeliberateDifferences() {
  static const std::map<std::string, std::string> differences = {
      // The raster data stops without an end code: an error here, not the end of the picture.
      {"gdk-gts-no-eoi.gif", "Can not read stream"},
      // After the last pixel comes a code above the next free code; decoding runs to the end
      // code and meets it.
      {"wuffs-art-pixel-data-too-much-bad-lzw.gif", "Invalid stream format"},
      // The file ends before the trailer, so the parse fails; loading swallows the failure
      // and the first frame count is 0, so no frame is selected, and the parse error is
      // reported. (The reference reads the first image on its own; its minimum code size of 0
      // or 1 would be refused here too.)
      {"nsgif-afl-000341.gif", "Invalid GIF format seperator: $0"},
      {"nsgif-afl-000532.gif", "Invalid GIF format seperator: $0"},
      {"nsgif-afl-000595.gif", "Invalid GIF format seperator: $0"},
  };
  return differences;
}

// Renders the file; answers the error message, or "" on success.
std::string Render(const std::vector<uint8_t>& bytes, TBitmap& bitmap) {
  TReadOnlyMemoryStream stream(bytes.data(), static_cast<int64_t>(bytes.size()));
  try {
    RenderFirstFrameOnScreen(stream, bitmap);
  } catch (const Exception& error) {
    return error.Message().empty() ? "(empty message)" : error.Message();
  }
  return "";
}

// The bitmap in the reference dump layout.
std::vector<uint8_t> Dump(TBitmap& bitmap) {
  const uint32_t width = static_cast<uint32_t>(bitmap.Width());
  const uint32_t height = static_cast<uint32_t>(bitmap.Height());
  std::vector<uint8_t> dump;
  for (uint32_t v : {width, height})
    for (int shift = 0; shift < 32; shift += 8)
      dump.push_back(static_cast<uint8_t>(v >> shift));
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* row = bitmap.ScanLine(static_cast<int32_t>(y));
    dump.insert(dump.end(), row, row + 3 * width);
  }
  return dump;
}

std::string BaseName(const std::string& file) {
  return file.substr(file.rfind('/') + 1);
}

bool ReferenceExpectsSuccess(const ManifestEntry& entry) {
  return entry.status == "ok" ||
         (entry.status == "partial" &&
          entry.notes.find("end code before the last pixel") != std::string::npos);
}

class GifConformance : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Exists(kPeers + "/refs/MANIFEST.tsv"))
      GTEST_SKIP() << "peer test data not found at " << kPeers;
  }
};

TEST_F(GifConformance, DecodesEveryFileTheReferenceDecodesToItsDump) {
  int compared = 0;
  for (const ManifestEntry& entry : GifManifest()) {
    if (!ReferenceExpectsSuccess(entry)) continue;
    const std::string name = BaseName(entry.file);
    SCOPED_TRACE(name);
    TBitmap bitmap;
    const std::string error = Render(ReadFile(kPeers + "/" + entry.file), bitmap);
    const auto difference = DeliberateDifferences().find(name);
    if (difference != DeliberateDifferences().end()) {
      EXPECT_EQ(error, difference->second);
      continue;
    }
    ASSERT_EQ(error, "");
    const std::string screen = kPeers + "/refs/" + name + ".screen.bgr";
    const std::vector<uint8_t> reference =
        ReadFile(Exists(screen) ? screen : kPeers + "/refs/" + name + ".bgr");
    ASSERT_FALSE(reference.empty());
    const std::vector<uint8_t> dump = Dump(bitmap);
    ASSERT_EQ(dump.size(), reference.size());
    EXPECT_TRUE(dump == reference);
    ++compared;
  }
  EXPECT_GT(compared, 80);
}

// The parse on its own; answers its error message, or "" when it succeeds.
std::string ParseError(const std::vector<uint8_t>& bytes) {
  TGIFData data;
  data.Data = std::make_unique<TMemoryStream>();
  data.Data->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  try {
    data.Parse();
  } catch (const Exception& error) {
    return error.Message();
  }
  return "";
}

bool Matches(const std::string& text, const char* pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// A rejection is clean when it is one of the decoder's own verdicts on the file, not a
// failure of the machine (memory, a picture too large) that stands in for one.
TEST_F(GifConformance, FailsCleanlyOnEveryFileTheReferenceRejects) {
  // The LZW decoder's and the renderer's errors.
  const char* const rendering_errors[] = {
      R"(Invalid LZW Code Size: \d+)",
      "Invalid stream format",
      "Can not read stream",
      "No color table",
  };
  // A load whose parse failed before any frame reports the parser's error; a file without
  // frames fails in the frame list's index check, and then its parse must fail with a parser's
  // error or succeed without a frame.
  const char* const no_frame = R"(List index out of bounds \(-1\))";
  const char* const parse_errors[] = {
      R"(Invalid GIF format seperator: \$[0-9A-F]+)",
      "Invalid Buffer Size",
  };
  auto is_decoder_error = [&](const std::string& error) {
    auto matches = [&](const char* pattern) { return Matches(error, pattern); };
    return std::any_of(std::begin(rendering_errors), std::end(rendering_errors), matches) ||
           std::any_of(std::begin(parse_errors), std::end(parse_errors), matches);
  };
  int rejected = 0;
  for (const ManifestEntry& entry : GifManifest()) {
    if (ReferenceExpectsSuccess(entry) || entry.status == "not-recognised") continue;
    const std::string name = BaseName(entry.file);
    SCOPED_TRACE(name + " (" + entry.status + ")");
    const std::vector<uint8_t> bytes = ReadFile(kPeers + "/" + entry.file);
    TBitmap bitmap;
    const std::string error = Render(bytes, bitmap);
    ++rejected;
    if (Matches(error, no_frame)) {
      const std::string parse_error = ParseError(bytes);
      if (parse_error.empty()) continue;  // no frame at all
      EXPECT_TRUE(std::any_of(std::begin(parse_errors), std::end(parse_errors),
                              [&](const char* pattern) { return Matches(parse_error, pattern); }))
          << "parse: " << parse_error;
      continue;
    }
    EXPECT_TRUE(is_decoder_error(error)) << (error.empty() ? "decoded" : error);
  }
  EXPECT_GT(rejected, 20);
}

TEST_F(GifConformance, SurvivesFilesThatAreNotGif) {
  for (const ManifestEntry& entry : GifManifest()) {
    if (entry.status != "not-recognised") continue;
    TBitmap bitmap;
    Render(ReadFile(kPeers + "/" + entry.file), bitmap);
  }
}

}  // namespace
}  // namespace vestrel
