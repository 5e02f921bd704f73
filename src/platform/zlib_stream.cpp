#include "platform/zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vestrel {

namespace {
// Compressed bytes fetched from the source per read: large enough that the source's own
// per-call cost (seeking, joining blocks) disappears behind the inflating.
constexpr uInt kInputBytes = 64 * 1024;
}  // namespace

struct TDecompressionStream::State {
  z_stream z{};
  uint8_t input[kInputBytes];
};

TDecompressionStream::TDecompressionStream(TStream& source)
    : source_(source),
      source_start_(source.Position()),
      source_position_(source_start_),
      state_(std::make_unique<State>()) {
  if (inflateInit(&state_->z) != Z_OK) throw EOutOfMemory();
}

TDecompressionStream::~TDecompressionStream() {
  inflateEnd(&state_->z);
}

bool TDecompressionStream::FillInput() {
  source_.SetPosition(source_position_);
  const int32_t n = source_.Read(state_->input, static_cast<int32_t>(kInputBytes));
  if (n <= 0) return false;
  source_position_ += n;
  state_->z.next_in = state_->input;
  state_->z.avail_in = static_cast<uInt>(n);
  return true;
}

int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || finished_) return 0;
  z_stream& z = state_->z;
  z.next_out = static_cast<Bytef*>(buffer);
  z.avail_out = static_cast<uInt>(count);
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && !FillInput()) break;
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      finished_ = true;
      break;
    }
    // A preset dictionary cannot be supplied, so it counts as damage like any other error;
    // Z_BUF_ERROR cannot occur with input and output space both available.
    if (result != Z_OK) throw ECompressionError();
  }
  const int32_t done = count - static_cast<int32_t>(z.avail_out);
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
  finished_ = false;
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
