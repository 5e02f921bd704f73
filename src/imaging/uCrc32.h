// CRC-32 of ISO 3309 / ITU-T V.42 (reflected polynomial EDB88320 hex), as PNG chunks carry it.
#pragma once

#include <cstdint>

namespace vestrel {

void CrcInit(uint32_t& crc);
// Runs count bytes through the CRC, one at a time through the table.
void CrcUpdate(uint32_t& crc, const void* data, int32_t count);
void CrcFinish(uint32_t& crc);

}  // namespace vestrel
