#include "platform/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vestrel {

namespace {

// Compressed bytes fetched from the source at a time: large enough that the source's own cost
// per call (seeking, joining blocks) disappears behind the inflating.
constexpr int32_t kInputBytes = 32 * 1024;
// Small reads are served from this much inflated data read ahead. Inflating in large portions
// keeps zlib on its fast path, which it leaves within 258 bytes of the end of the output space.
constexpr int32_t kOutputBytes = 32 * 1024;

}  // namespace

struct TDecompressionStream::State {
  z_stream z;
  uint8_t input[kInputBytes];
  uint8_t output[kOutputBytes];
};

TDecompressionStream::TDecompressionStream(TStream& source)
    : source_(source),
      source_start_(source.Position()),
      source_position_(source_start_),
      state_(new State) {
  std::memset(&state_->z, 0, sizeof state_->z);
  if (inflateInit(&state_->z) != Z_OK) throw EOutOfMemory();
}

TDecompressionStream::~TDecompressionStream() {
  inflateEnd(&state_->z);
}

bool TDecompressionStream::FillInput() {
  source_.SetPosition(source_position_);
  const int32_t n = source_.Read(state_->input, kInputBytes);
  if (n <= 0) return false;
  source_position_ += n;
  state_->z.next_in = state_->input;
  state_->z.avail_in = static_cast<uInt>(n);
  return true;
}

int32_t TDecompressionStream::Inflate(uint8_t* out, int32_t count) {
  z_stream& z = state_->z;
  z.next_out = out;
  z.avail_out = static_cast<uInt>(count);
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && !FillInput()) break;
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      finished_ = true;
      break;
    }
    // A preset dictionary cannot be supplied, so it counts as damage like any other error;
    // Z_BUF_ERROR cannot occur with input and output space both available. The bytes
    // inflated before the damage are still delivered: the error waits until they are used up.
    if (result != Z_OK) {
      failed_ = true;
      break;
    }
  }
  return count - static_cast<int32_t>(z.avail_out);
}

int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
  auto* destination = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    if (ahead_begin_ < ahead_end_) {
      const int32_t n = std::min(count - done, ahead_end_ - ahead_begin_);
      std::memcpy(destination + done, state_->output + ahead_begin_, static_cast<size_t>(n));
      ahead_begin_ += n;
      done += n;
      continue;
    }
    if (failed_) throw ECompressionError();
    if (finished_) break;
    int32_t produced;
    if (count - done >= kOutputBytes) {
      produced = Inflate(destination + done, count - done);
      done += produced;
    } else {
      ahead_begin_ = 0;
      ahead_end_ = produced = Inflate(state_->output, kOutputBytes);
    }
    // Nothing inflated and no error: the source has run dry.
    if (produced == 0 && !failed_) break;
  }
  position_ += done;
  return done;
}

int32_t TDecompressionStream::Write(const void*, int32_t) {
  throw ECompressionError();
}

void TDecompressionStream::Restart() {
  inflateReset(&state_->z);
  state_->z.avail_in = 0;
  source_position_ = source_start_;
  position_ = 0;
  ahead_begin_ = ahead_end_ = 0;
  finished_ = false;
  failed_ = false;
}

int64_t TDecompressionStream::Skip(int64_t count) {
  uint8_t scrap[4096];
  while (count > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, sizeof scrap));
    const int32_t got = Read(scrap, n);
    if (got < n) break;
    count -= n;
  }
  return position_;
}

int64_t TDecompressionStream::Seek(int64_t offset, SeekOrigin origin) {
  if (origin == SeekOrigin::Current && offset >= 0) return Skip(offset);
  if (origin == SeekOrigin::Beginning && offset >= 0) {
    if (offset < position_ || offset == 0) Restart();
    return Skip(offset - position_);
  }
  throw ECompressionError();
}

}  // namespace vestrel
