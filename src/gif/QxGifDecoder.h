// TDecoder: turns the LZW-compressed raster of one GIF frame into pixels on a bitmap.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.h"

namespace vestrel {

class TBitmap;
class TColorTable;
class TStream;
// Where a decode stands in the frame's rows (defined with the decoding).
class TFrameRowOrder;

class TDecoder {
 public:
  // code_size is the LZW minimum code size as stored; 2 to 9 are accepted, anything else
  // raises EInvalidGraphicOperation "Invalid LZW Code Size: %d". The stream is the frame's
  // raster data; it is read from position 0 and stays the caller's.
  TDecoder(int32_t code_size, TStream& stream);

  // The next raster byte; raises "Can not read stream" when none is left.
  uint8_t ReadByte();
  // The next code of the current code width, least significant bit first.
  int32_t ReadCode();

  // Decodes the whole frame (width x height pixels, in interlaced row order when asked) onto
  // target with the frame's top-left pixel at offset, up to the end code. Pixels whose index
  // is transparent_index (-1: none) leave the target as it was; indices beyond the colour
  // table are black. A 24-bit target is written straight into its rows; any other goes
  // through its canvas. Pixels outside the target (on any side: the offset may be negative),
  // and pixels beyond the frame's last row, are dropped. Pixels written before an error stay.
  // With a background, the target holds nothing defined under the frame yet: transparent
  // pixels and those the data does not reach (an early end code, an error) get the background,
  // so that every pixel of the frame inside the target is written, on every path.
  void Decode(TBitmap& target, int32_t width, int32_t height, bool interlaced,
              int32_t transparent_index, TPoint offset, const TColorTable& colors,
              std::optional<TColor> background = std::nullopt);

  int32_t CodeSize() const { return code_size_; }

  // The most pixels raster_bytes bytes of LZW data can decode to. No string is longer than
  // the 4096-entry table, and codes that reach strings of up to 2^w pixels are w bits wide:
  // at most 4096 pixels per 12 bits.
  static int64_t MaxPixels(int64_t raster_bytes);

 private:
  template <typename Index>
  void Run(TBitmap& target, TFrameRowOrder& rows, int32_t transparent_index, TPoint offset,
           const TColorTable& colors, std::optional<TColor> background);
  void Refill();
  // At least need bits in the reader: bits and count as given, with more bytes added above
  // (as many as fit when the buffer has 8, else one at a time, refilling as needed).
  struct BitFill {
    uint64_t bits;
    int32_t count;
  };
  BitFill FillBits(uint64_t bits, int32_t count, int32_t need);

  int32_t min_code_size_;
  int32_t code_size_;
  int32_t clear_code_;
  int32_t end_code_;
  TStream& stream_;

  // Bits read ahead of the current code, lowest first.
  uint32_t bit_buffer_ = 0;
  int32_t bits_left_ = 0;
  // Raster bytes read ahead, in blocks of at most kBufferSize.
  static constexpr int32_t kBufferSize = 1000;
  uint8_t buffer_[kBufferSize];
  int32_t buffer_index_ = 0;
  int32_t buffer_count_ = 0;
};

}  // namespace vestrel
