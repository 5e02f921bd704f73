#include "platform/stream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "platform/exceptions.h"

namespace vestrel {

namespace {

int64_t SeekTarget(int64_t offset, SeekOrigin origin, int64_t position, int64_t size) {
  switch (origin) {
    case SeekOrigin::Beginning:
      return offset;
    case SeekOrigin::Current:
      return position + offset;
    case SeekOrigin::End:
      return size + offset;
  }
  return position;
}

// Bytes readable at position in a block of size bytes, at most count.
int32_t Available(int64_t position, int64_t size, int32_t count) {
  if (count <= 0 || position < 0 || position >= size) return 0;
  return static_cast<int32_t>(std::min<int64_t>(count, size - position));
}

}  // namespace

void TStream::SetSize(int64_t) {
  throw EStreamError("Stream size cannot be changed");
}

int64_t TStream::Size() {
  const int64_t position = Seek(0, SeekOrigin::Current);
  const int64_t size = Seek(0, SeekOrigin::End);
  Seek(position, SeekOrigin::Beginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  const int64_t total = count;
  uint8_t chunk[65536];
  while (count > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, sizeof chunk));
    source.ReadBuffer(chunk, n);
    WriteBuffer(chunk, n);
    count -= n;
  }
  return total;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  const int32_t n = Available(position_, DataSize(), count);
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0 || position_ < 0) return 0;
  const int64_t end = position_ + count;
  if (end > DataSize()) SetSize(end);
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, DataSize());
  return position_;
}

void TMemoryStream::SetSize(int64_t new_size) {
  if (new_size < 0) new_size = 0;
  if (static_cast<uint64_t>(new_size) > std::numeric_limits<size_t>::max() / 2)
    throw EOutOfMemory();
  try {
    data_.resize(static_cast<size_t>(new_size));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  if (position_ > new_size) position_ = new_size;
}

void TMemoryStream::Clear() {
  data_.clear();
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.Size();
  SetSize(size);
  position_ = 0;
  int64_t done = 0;
  while (done < size) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(size - done, 1 << 30));
    source.ReadBuffer(data_.data() + done, n);
    done += n;
  }
}

void TMemoryStream::SaveToStream(TStream& target) {
  int64_t done = 0;
  while (done < DataSize()) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(DataSize() - done, 1 << 30));
    target.WriteBuffer(data_.data() + done, n);
    done += n;
  }
}

int32_t TReadOnlyMemoryStream::Read(void* buffer, int32_t count) {
  const int32_t n = Available(position_, size_, count);
  if (n > 0) std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int32_t TReadOnlyMemoryStream::Write(const void*, int32_t) {
  throw EStreamError("Can't write to a read-only memory stream");
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  position_ = SeekTarget(offset, origin, position_, size_);
  return position_;
}

}  // namespace vestrel
