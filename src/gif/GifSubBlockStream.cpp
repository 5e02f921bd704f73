#include "gif/GifSubBlockStream.h"

#include <algorithm>
#include <cstring>

#include "platform/exceptions.h"

namespace vestrel {

TSubBlockStream::TSubBlockStream(const uint8_t* blocks, const uint8_t* end)
    : blocks_(blocks), end_(end), cursor_(blocks) {
  const uint8_t* p = blocks;
  while (p < end && *p != 0) {
    const int64_t length = std::min<int64_t>(*p, end - p - 1);
    size_ += length;
    p += 1 + length;
  }
  stored_bytes_ = (p < end ? p + 1 : end) - blocks;
}

bool TSubBlockStream::EnterBlock() {
  if (cursor_ >= end_ || *cursor_ == 0) return false;
  left_in_block_ = static_cast<int32_t>(std::min<int64_t>(*cursor_, end_ - cursor_ - 1));
  ++cursor_;
  return true;
}

void TSubBlockStream::MoveCursor() {
  if (position_ < cursor_position_) {
    cursor_ = blocks_;
    left_in_block_ = 0;
    cursor_position_ = 0;
  }
  while (cursor_position_ < position_ && cursor_position_ < size_) {
    if (left_in_block_ == 0) {
      if (!EnterBlock()) return;
      continue;
    }
    const int32_t n =
        static_cast<int32_t>(std::min<int64_t>(left_in_block_, position_ - cursor_position_));
    cursor_ += n;
    left_in_block_ -= n;
    cursor_position_ += n;
  }
}

int32_t TSubBlockStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || position_ < 0 || position_ >= size_) return 0;
  MoveCursor();
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count && cursor_position_ < size_) {
    if (left_in_block_ == 0) {
      if (!EnterBlock()) break;
      continue;
    }
    const int32_t n = std::min(left_in_block_, count - done);
    std::memcpy(out + done, cursor_, static_cast<size_t>(n));
    cursor_ += n;
    left_in_block_ -= n;
    cursor_position_ += n;
    done += n;
  }
  position_ = cursor_position_;
  return done;
}

int32_t TSubBlockStream::Write(const void*, int32_t) {
  throw EStreamError("Can't write to the sub-blocks of a GIF file");
}

int64_t TSubBlockStream::Seek(int64_t offset, SeekOrigin origin) {
  switch (origin) {
    case SeekOrigin::Beginning:
      position_ = offset;
      break;
    case SeekOrigin::Current:
      position_ += offset;
      break;
    case SeekOrigin::End:
      position_ = size_ + offset;
      break;
  }
  return position_;
}

}  // namespace vestrel
