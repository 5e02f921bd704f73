// Small files built to make an image decoder crash, loop or allocate far more than the file's
// own data could ever fill. Each format lists its own; the test runs every one through the
// imgdump program and holds it to its outcome, a time limit and a peak-memory budget.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace vestrel::testing {

struct HostileFile {
  std::string name;  // letters, digits and underscores: it names the test
  std::function<std::vector<uint8_t>()> make;
  // Part of the message imgdump must fail with; empty when the picture decodes.
  std::string expect_error;
  // Bytes of the bitmap that the file's data can really fill (or, for a cut JPEG, the bitmap
  // it honestly makes), and what the decoder may hold per bitmap byte at its peak.
  int64_t bitmap_bytes = 0;
  double bitmap_factor = 3.0;
};

// Test names show the file's name, not its bytes.
inline void PrintTo(const HostileFile& file, std::ostream* out) {
  *out << file.name;
}

// Peak memory allowed to a decode of a file of file_size bytes: a fixed 64 MiB, the bitmap
// share, and sixteen times the file for its own chunks, frames and comments.
int64_t PeakBudget(const HostileFile& file, int64_t file_size);

// Bytes of the bitmap of a width x height picture at bits per pixel (rows padded to four bytes).
inline int64_t BitmapBytes(int64_t width, int64_t height, int bits = 24) {
  return (width * bits + 31) / 32 * 4 * height;
}

// The factors of the JPEG exception: one bitmap and no second copy for baseline files, the
// whole-image coefficients for progressive ones.
constexpr double kBaselineJpegFactor = 1.25;
constexpr double kProgressiveJpegFactor = 3.2;

std::vector<HostileFile> BmpHostileFiles();
std::vector<HostileFile> GifHostileFiles();
std::vector<HostileFile> JpegHostileFiles();
std::vector<HostileFile> PngHostileFiles();

// Every format's files, in a fixed order.
std::vector<HostileFile> AllHostileFiles();

// Little-endian and big-endian integers for the generators.
void PutLE16(std::vector<uint8_t>& out, uint32_t v);
void PutLE32(std::vector<uint8_t>& out, uint32_t v);
void PutBE16(std::vector<uint8_t>& out, uint32_t v);
void PutBE32(std::vector<uint8_t>& out, uint32_t v);

}  // namespace vestrel::testing
