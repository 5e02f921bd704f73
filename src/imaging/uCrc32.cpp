#include "imaging/uCrc32.h"

#include <array>

namespace vestrel {

namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
      c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeTable();

}  // namespace

void CrcInit(uint32_t& crc) {
  crc = 0xFFFFFFFFu;
}

void CrcUpdate(uint32_t& crc, const void* data, int32_t count) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t c = crc;
  for (int32_t i = 0; i < count; ++i)
    c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  crc = c;
}

void CrcFinish(uint32_t& crc) {
  crc = ~crc;
}

}  // namespace vestrel
