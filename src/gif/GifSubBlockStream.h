// The data sub-blocks of a GIF block, read where they are stored: one read-only stream of their
// joined bytes, without the size bytes, so that a frame's raster needs no copy of its own.
#pragma once

#include <cstdint>

#include "platform/stream.h"

namespace vestrel {

class TSubBlockStream : public TStream {
 public:
  // blocks points at the first size byte of the chain, end at the end of the stored bytes: a
  // chain cut short by the end holds the bytes up to it. The memory must outlive the stream.
  TSubBlockStream(const uint8_t* blocks, const uint8_t* end);

  int32_t Read(void* buffer, int32_t count) override;
  // Raises EStreamError: the stream is read-only.
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

  // The stored bytes the chain takes, size bytes and the terminating empty block included.
  int64_t StoredBytes() const { return stored_bytes_; }

 private:
  // Moves the cursor to position_: forward from where it is, or again from the start.
  void MoveCursor();
  // Steps over the size byte at the cursor into its sub-block; false at the chain's end.
  bool EnterBlock();

  const uint8_t* const blocks_;
  const uint8_t* const end_;
  int64_t size_ = 0;
  int64_t stored_bytes_ = 0;
  int64_t position_ = 0;
  // The next joined byte to read lies at cursor_, with left_in_block_ bytes of its sub-block
  // from there on; it is byte cursor_position_ of the joined data.
  const uint8_t* cursor_;
  int32_t left_in_block_ = 0;
  int64_t cursor_position_ = 0;
};

}  // namespace vestrel
