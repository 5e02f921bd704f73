// The zlib module: a read-only stream of the inflated bytes of zlib-format data (RFC 1950
// wrapping RFC 1951 deflate data) that another stream holds.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

class EZlibError : public Exception {
 public:
  using Exception::Exception;
};

// Raised for damaged compressed data; its text is always "error".
class ECompressionError : public EZlibError {
 public:
  ECompressionError() : EZlibError("error") {}
};

class TDecompressionStream : public TStream {
 public:
  // Whether the Adler-32 of the inflated data is checked against the one stored after the
  // deflate data (a wrong one is damage just after the last byte). A reader that never reads
  // up to the end may spare the work of computing it.
  enum class TChecksum { kVerify, kIgnore };

  // Inflates from source, which stands at the start of the compressed data and stays with the
  // caller. The source's position may be moved by others between reads: the stream remembers
  // where its own reading stopped.
  explicit TDecompressionStream(TStream& source, TChecksum checksum = TChecksum::kVerify);
  ~TDecompressionStream() override;

  // Delivers up to count inflated bytes, fewer only when the compressed data ends (or its
  // source does). Damaged data raises ECompressionError.
  int32_t Read(void* buffer, int32_t count) override;
  // The largest count ReadInPlace takes.
  static constexpr int32_t kInPlaceBytes = 128 * 1024;
  // An exact read of up to kInPlaceBytes without a copy: the address of the next count inflated
  // bytes inside the stream, valid until its next read or seek. Raises as ReadBuffer does when
  // fewer remain: EReadError, or ECompressionError for damaged data.
  const uint8_t* ReadInPlace(int32_t count);
  // Always raises: the stream is read-only.
  int32_t Write(const void* buffer, int32_t count) override;
  // Seeking to 0 from the beginning restarts the inflated data at its first byte; other
  // positions are reached by inflating (from the start when they lie behind). Seeks from the
  // end or backwards from the current position raise ECompressionError.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 private:
  struct State;

  void Restart();
  bool FillInput();
  // Reads and checks the zlib header once; false while it is incomplete or when it is invalid
  // (which counts as damage).
  bool ReadHeader();
  // Inflates up to count bytes into out; fewer when the data or the source ends or is damaged.
  int32_t Inflate(uint8_t* out, int32_t count);
  int64_t Skip(int64_t count);

  TStream& source_;
  const int64_t source_start_;
  int64_t source_position_;
  int64_t position_ = 0;
  // Inflated bytes read ahead, not yet delivered: output[ahead_begin_ .. ahead_end_).
  int32_t ahead_begin_ = 0;
  int32_t ahead_end_ = 0;
  bool finished_ = false;  // the compressed data has ended
  bool failed_ = false;    // damage was met after the bytes read ahead
  std::unique_ptr<State> state_;
};

}  // namespace vestrel
