#include "jpeg/jpeg_scans.h"

#include <algorithm>
#include <cstring>

#include "jpeg/jconsts.h"
#include "jpeg/jpeg_codec.h"

namespace vestrel {

namespace {

int64_t ComponentBlocks(const jpeg_component_info& component) {
  return int64_t{component.width_in_blocks} * component.height_in_blocks;
}

// Blocks of the scan whose header follows a scan marker: the components it names.
int64_t ScanHeaderBlocks(const uint8_t* header, size_t length,
                         const jpeg_decompress_struct& codec) {
  if (length < 1) return 0;
  const size_t count = header[0];
  int64_t blocks = 0;
  for (size_t i = 0; i < count && 1 + 2 * i < length; ++i)
    for (int c = 0; c < codec.num_components; ++c)
      if (codec.comp_info[c].component_id == header[1 + 2 * i])
        blocks += ComponentBlocks(codec.comp_info[c]);
  return blocks;
}

}  // namespace

int64_t PictureBlocks(const jpeg_decompress_struct& codec) {
  int64_t blocks = 0;
  for (int c = 0; c < codec.num_components; ++c)
    blocks += ComponentBlocks(codec.comp_info[c]);
  return blocks;
}

int64_t CurrentScanBlocks(const jpeg_decompress_struct& codec) {
  int64_t blocks = 0;
  for (int i = 0; i < codec.comps_in_scan; ++i)
    blocks += ComponentBlocks(*codec.cur_comp_info[i]);
  return blocks;
}

void CountScan(TScanTally& tally, int64_t scan_blocks, int64_t picture_blocks) {
  if (++tally.Scans > kMaxScans) throw EJPEG(Format(jconsts::sTooManyScans, kMaxScans));
  tally.Blocks += scan_blocks;
  if (tally.Blocks > kMaxScanCoverage * picture_blocks)
    throw EJPEG(Format(jconsts::sScansCoverTooMuch, kMaxScanCoverage));
}

void CheckFileScans(const uint8_t* data, size_t size, const jpeg_decompress_struct& codec) {
  const int64_t picture_blocks = PictureBlocks(codec);
  TScanTally tally;
  // Markers are FF and a code; FF 00 in scan data is a data byte, further FFs are fill. As the
  // codec does, bytes that are not markers (scan data, rubbish) are passed over.
  size_t i = 0;
  while (i < size) {
    const void* next = std::memchr(data + i, 0xFF, size - i);
    if (next == nullptr) break;
    size_t at = static_cast<size_t>(static_cast<const uint8_t*>(next) - data) + 1;
    while (at < size && data[at] == 0xFF)
      ++at;
    if (at >= size) break;
    const uint8_t code = data[at];
    i = at + 1;
    if (code == 0xD9) break;  // end of image: the codec reads no further
    // Markers without a segment: stuffed zeros, restarts, start of image, and the reserved
    // codes below the frame markers, which the codec refuses or passes over.
    if (code < 0xC0 || code == 0xD8 || (code >= 0xD0 && code <= 0xD7)) continue;
    if (at + 2 >= size) break;
    const size_t length = size_t{data[at + 1]} << 8 | data[at + 2];
    if (code == 0xDA && length > 2) {
      const size_t header = std::min(length - 2, size - (at + 3));
      CountScan(tally, ScanHeaderBlocks(data + at + 3, header, codec), picture_blocks);
    }
    i = at + 1 + length;
  }
}

}  // namespace vestrel
