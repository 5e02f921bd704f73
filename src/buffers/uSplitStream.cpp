#include "buffers/uSplitStream.h"

#include <algorithm>
#include <limits>

#include "platform/exceptions.h"

namespace vestrel {

void TSeparatedStream::StartSeparations() {
  position_ = 0;
  size_ = 0;
  starts_.Clear();
  sizes_.Clear();
  offsets_.Clear();
  adding_ = true;
}

void TSeparatedStream::AddSeparation(int32_t size, int32_t offset) {
  if (!adding_) throw Exception("not in the adding separation state");
  starts_.Add(size_);
  sizes_.Add(size);
  offsets_.Add(offset);
  size_ += size;
}

void TSeparatedStream::EndSeparations() {
  adding_ = false;
  SetPosition(0);
}

int32_t TSeparatedStream::CurrentBlock() const {
  const int32_t n = BlockCount();
  for (int32_t k = 1; k < n; ++k)
    if (position_ < starts_[k]) return k - 1;
  return n - 1;
}

int32_t TSeparatedStream::Read(void* buffer, int32_t count) {
  if (BlockCount() == 0) return 0;
  auto* destination = static_cast<uint8_t*>(buffer);
  int32_t total = 0;
  while (count > 0) {
    int32_t block = 0;
    TStream& source = LocateSource(block);
    const int64_t p = source.Position();
    const int64_t end = int64_t{offsets_[block]} + sizes_[block];
    const int32_t n = end < p + count ? static_cast<int32_t>(std::max<int64_t>(end - p, 0)) : count;
    if (n == 0) break;
    total += source.Read(destination, n);
    destination += n;
    count -= n;
    position_ += n;
  }
  return total;
}

int32_t TSeparatedStream::Write(const void*, int32_t) {
  throw Exception("Invalid stream operation (write)");
}

int64_t TSeparatedStream::Seek(int64_t offset, SeekOrigin origin) {
  int64_t target = position_;
  switch (origin) {
    case SeekOrigin::Beginning:
      target = offset;
      break;
    case SeekOrigin::Current:
      target = int64_t{position_} + offset;
      break;
    case SeekOrigin::End:
      target = int64_t{size_} - offset;
      break;
  }
  position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, size_));
  return position_;
}

void TStreamBlocksStream::AddBlock(int32_t offset, int32_t size) {
  if (!adding_) throw Exception("not in the adding separation state");
  if (offset < 0 || size < 0) throw Exception("Invalid block: negative offset or size");
  if (size > std::numeric_limits<int32_t>::max() - size_)
    throw Exception("Invalid block: the stream would pass 2 GiB");
  AddSeparation(size, offset);
}

TStream& TStreamBlocksStream::LocateSource(int32_t& index) {
  index = CurrentBlock();
  source_->SetPosition(int64_t{position_} - starts_[index] + offsets_[index]);
  return *source_;
}

}  // namespace vestrel
