#include "hostile/hostile_files.h"

namespace vestrel::testing {

int64_t PeakBudget(const HostileFile& file, int64_t file_size) {
  constexpr int64_t kFixed = int64_t{64} << 20;
  return kFixed +
         static_cast<int64_t>(file.bitmap_factor * static_cast<double>(file.bitmap_bytes)) +
         16 * file_size;
}

std::vector<HostileFile> AllHostileFiles() {
  std::vector<HostileFile> all;
  for (auto* list : {&BmpHostileFiles, &GifHostileFiles, &JpegHostileFiles, &PngHostileFiles}) {
    std::vector<HostileFile> files = list();
    all.insert(all.end(), files.begin(), files.end());
  }
  return all;
}

void PutLE16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  PutLE16(out, v);
  PutLE16(out, v >> 16);
}

void PutBE16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
  PutBE16(out, v >> 16);
  PutBE16(out, v);
}

}  // namespace vestrel::testing
