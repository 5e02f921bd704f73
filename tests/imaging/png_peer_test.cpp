// Decodes every PNG of the peer collection the way imgdump does and compares it with the
// reference decode; files the reference refused must fail with one of the reader's messages,
// unless they are listed below with the reason the reader decodes them by design.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "image_dump.h"
#include "platform/exceptions.h"

namespace vestrel {
namespace {

namespace fs = std::filesystem;

const fs::path kPeers = VESTREL_PEERS_DIR;

// Files the reference refuses for something the reader by design does not look at.
const std::map<std::string, std::string> kDecodedByDesign = {
    {"go-png-invalid-zlib.png",
     "only the zlib Adler-32 checksum after the last row is wrong; the reader stops after the "
     "last row and never asks for the bytes behind it"},
    {"libpng-crasher-badadler.png",
     "only the zlib Adler-32 checksum after the last row is wrong; the reader stops after the "
     "last row and never asks for the bytes behind it"},
    {"libpng-crasher-huge_IDAT.png",
     "the IDAT length field reaches 1 GiB past the end of the file, but the bytes that are there "
     "hold the complete image; IDAT lengths and CRCs are not checked"},
};

// What a refused file may fail with: the reader's messages, the platform's read error and the
// decompression error.
const std::set<std::string> kReaderMessages = {
    "Invalid file",
    "Filter method not supported",
    "Compression method not supported",
    "Interlace method not supported",
    "CRC32 Mismatch",
    "Palette not found",
    "Invalid Color Type",
    "Unknown filter type",
    "Stream read error",
    "error",
};

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
}

// file name -> status column of the manifest.
std::map<std::string, std::string> ManifestStatus() {
  std::map<std::string, std::string> status;
  std::ifstream manifest(kPeers / "refs" / "MANIFEST.tsv");
  std::string line;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string file, state;
    std::getline(fields, file, '\t');
    std::getline(fields, state, '\t');
    if (file.rfind("png/", 0) == 0) status[file.substr(4)] = state;
  }
  return status;
}

TEST(PngPeerTest, EveryPeerFileDecodesLikeTheReferenceOrFailsCleanly) {
  if (!fs::is_directory(kPeers / "png")) GTEST_SKIP() << "peer images not found at " << kPeers;
  const auto status = ManifestStatus();
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kPeers / "png"))
    if (entry.path().extension() == ".png") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  int compared = 0, refused = 0;
  for (const fs::path& path : files) {
    const std::string name = path.filename().string();
    fs::path ref = kPeers / "refs" / (name + ".hdrcrc.bgr");
    if (!fs::exists(ref)) ref = kPeers / "refs" / (name + ".bgr");
    std::string error;
    std::vector<uint8_t> dump;
    try {
      dump = DumpImageFile(path.string());
    } catch (const Exception& e) {
      error = e.Message();
    }
    if (fs::exists(ref)) {
      EXPECT_EQ(error, "") << name;
      EXPECT_TRUE(dump == ReadFile(ref)) << name << ": the dump differs from " << ref.filename();
      ++compared;
      continue;
    }
    ++refused;
    const auto state = status.find(name);
    if (state != status.end() && state->second == "not-recognised") {
      EXPECT_EQ(error, "Unknown image format") << name;
    } else if (kDecodedByDesign.count(name)) {
      EXPECT_EQ(error, "") << name
                           << " is listed as decoded by design: " << kDecodedByDesign.at(name);
    } else {
      EXPECT_TRUE(kReaderMessages.count(error)) << name << " gave \"" << error << "\"";
    }
  }
  EXPECT_GT(compared, 0);
  std::cout << compared << " files compared with their reference decode, " << refused
            << " refused by the reference\n";
}

}  // namespace
}  // namespace vestrel
