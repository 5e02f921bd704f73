// Bounds on the scans of a JPEG file. The codec walks every block of a scan's components,
// whether the scan has data for them or not, and keeps the coefficients of the whole picture
// while it takes in the scans of a multi-scan file: a small file of many empty scans would keep
// it busy for minutes. The scans are counted in the file's bytes before the codec allocates
// anything for them, and again as the codec takes them in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t

#include <jpeglib.h>

namespace vestrel {

// A decode takes in at most this many scans (real progressive files have about ten), which
// together may cover each block of the picture at most kMaxScanCoverage times on average.
constexpr int32_t kMaxScans = 300;
constexpr int32_t kMaxScanCoverage = 32;

struct TScanTally {
  int32_t Scans = 0;
  int64_t Blocks = 0;  // the blocks of the scans' components, added up
};

// Blocks of the picture (of every component), and of the components of the codec's current
// scan (after its scan header was read).
int64_t PictureBlocks(const jpeg_decompress_struct& codec);
int64_t CurrentScanBlocks(const jpeg_decompress_struct& codec);

// Adds a scan of scan_blocks blocks to the tally; raises EJPEG when the scans pass kMaxScans
// or cover the picture more than kMaxScanCoverage times.
void CountScan(TScanTally& tally, int64_t scan_blocks, int64_t picture_blocks);

// Counts every scan header of the JPEG file in data (up to its end-of-image marker) for the
// codec that read its frame header, and raises as CountScan does.
void CheckFileScans(const uint8_t* data, size_t size, const jpeg_decompress_struct& codec);

}  // namespace vestrel
