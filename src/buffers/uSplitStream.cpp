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
  // All three lists take the block or none does: a list that ran out of memory takes back
  // what the others took, and shrinking never allocates.
  const int32_t n = BlockCount();
  try {
    starts_.Add(size_);
    sizes_.Add(size);
    offsets_.Add(offset);
  } catch (...) {
    starts_.SetCount(n);
    sizes_.SetCount(n);
    offsets_.SetCount(n);
    throw;
  }
  size_ += size;
}

void TSeparatedStream::EndSeparations() {
  adding_ = false;
  SetPosition(0);
}

int32_t TSeparatedStream::CurrentBlock() const {
  // The starts never decrease, so a binary search finds the last one not beyond the position:
  // a stream of many small blocks is read in time linear in its size.
  const int32_t* first = starts_.Data();
  const int32_t* last = first + BlockCount();
  const int32_t k = static_cast<int32_t>(std::upper_bound(first, last, position_) - first);
  return k > 0 ? k - 1 : 0;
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
