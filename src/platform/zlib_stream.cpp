#include "platform/zlib_stream.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define VESTREL_CLEAR_UPPER_STATE 1
#endif

namespace vestrel {

namespace {

#if defined(VESTREL_CLEAR_UPPER_STATE)

// The inflater's AVX code leaves the upper halves of the vector registers in use. The SSE code
// that works on the inflated bytes (filters, pixel conversion) would then run at a third of its
// speed: clear them after every call.
const bool g_has_avx = __builtin_cpu_supports("avx");

__attribute__((target("avx"))) void ClearUpperVectorStateAvx() {
  _mm256_zeroupper();
}

void ClearUpperVectorState() {
  if (g_has_avx) ClearUpperVectorStateAvx();
}

#else

void ClearUpperVectorState() {}

#endif

// Compressed bytes fetched from the source at a time: large enough that the source's own cost
// per call (seeking, joining blocks) disappears behind the inflating.
constexpr int32_t kInputBytes = 32 * 1024;
// Small reads are served from this much inflated data read ahead. The inflater keeps the last
// 32 KiB of every call's output as its history, so it works in portions well beyond that.
constexpr int32_t kOutputBytes = TDecompressionStream::kInPlaceBytes;

// The two bytes of a zlib header (RFC 1950): deflate with a window of at most 32 KiB, check bits
// that make the pair a multiple of 31, and no preset dictionary, which cannot be supplied here.
bool ValidZlibHeader(uint8_t cmf, uint8_t flg) {
  const bool deflate = (cmf & 0x0F) == 8 && (cmf >> 4) <= 7;
  const bool dictionary = (flg & 0x20) != 0;
  return deflate && !dictionary && (cmf * 256 + flg) % 31 == 0;
}

}  // namespace

// The inflater checks the Adler-32 of the inflated data against the one after the deflate data
// (unless told not to: the flag survives its resets); the header is read here.
struct TDecompressionStream::State {
  inflate_state z;
  uint8_t header[2];
  int header_bytes = 0;
  uint8_t input[kInputBytes];
  uint8_t output[kOutputBytes];
};

TDecompressionStream::TDecompressionStream(TStream& source, TChecksum checksum)
    : source_(source),
      source_start_(source.Position()),
      source_position_(source_start_),
      state_(new State) {
  isal_inflate_init(&state_->z);
  // Without the check the data ends with the last deflate block; the checksum is not read.
  state_->z.crc_flag = checksum == TChecksum::kVerify ? ISAL_ZLIB_NO_HDR_VER : ISAL_DEFLATE;
}

TDecompressionStream::~TDecompressionStream() = default;

bool TDecompressionStream::FillInput() {
  source_.SetPosition(source_position_);
  const int32_t n = source_.Read(state_->input, kInputBytes);
  if (n <= 0) return false;
  source_position_ += n;
  state_->z.next_in = state_->input;
  state_->z.avail_in = static_cast<uint32_t>(n);
  return true;
}

bool TDecompressionStream::ReadHeader() {
  State& s = *state_;
  while (s.header_bytes < 2) {
    if (s.z.avail_in == 0 && !FillInput()) return false;
    s.header[s.header_bytes++] = *s.z.next_in++;
    --s.z.avail_in;
    if (s.header_bytes == 2 && !ValidZlibHeader(s.header[0], s.header[1])) {
      failed_ = true;
      return false;
    }
  }
  return true;
}

int32_t TDecompressionStream::Inflate(uint8_t* out, int32_t count) {
  if (!ReadHeader()) return 0;
  inflate_state& z = state_->z;
  z.next_out = out;
  z.avail_out = static_cast<uint32_t>(count);
  while (z.avail_out > 0) {
    // With the source dry the inflater may still hold output of its own.
    if (z.avail_in == 0) FillInput();
    const uint32_t avail_in = z.avail_in, avail_out = z.avail_out;
    // Damage (a wrong checksum included) stops the inflating; the bytes inflated before it are
    // still delivered, and the error waits until they are used up.
    const int result = isal_inflate(&z);
    ClearUpperVectorState();
    if (result != ISAL_DECOMP_OK) {
      failed_ = true;
      break;
    }
    if (z.block_state == ISAL_BLOCK_FINISH) {
      finished_ = true;
      break;
    }
    if (z.avail_in == avail_in && z.avail_out == avail_out) break;  // the source has run dry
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

const uint8_t* TDecompressionStream::ReadInPlace(int32_t count) {
  if (count < 0 || count > kInPlaceBytes) throw EInvalidOperation("Read in place too large");
  uint8_t* output = state_->output;
  if (ahead_end_ - ahead_begin_ < count) {
    // What is left moves to the front, and more is inflated behind it.
    const int32_t left = ahead_end_ - ahead_begin_;
    std::memmove(output, output + ahead_begin_, static_cast<size_t>(left));
    ahead_begin_ = 0;
    ahead_end_ = left;
    while (ahead_end_ < count && !failed_ && !finished_) {
      const int32_t produced = Inflate(output + ahead_end_, kOutputBytes - ahead_end_);
      ahead_end_ += produced;
      if (produced == 0 && !failed_) break;  // the source has run dry
    }
    if (ahead_end_ < count) {  // used up, as by a read that comes short
      position_ += ahead_end_;
      ahead_begin_ = ahead_end_;
      if (failed_) throw ECompressionError();
      throw EReadError();
    }
  }
  const uint8_t* data = output + ahead_begin_;
  ahead_begin_ += count;
  position_ += count;
  return data;
}

int32_t TDecompressionStream::Write(const void*, int32_t) {
  throw ECompressionError();
}

void TDecompressionStream::Restart() {
  isal_inflate_reset(&state_->z);
  state_->z.avail_in = 0;
  state_->header_bytes = 0;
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
