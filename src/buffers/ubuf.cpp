#include "buffers/ubuf.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

TBuffer::TBuffer(int32_t elem_size) : elem_size_(elem_size) {}

TBuffer::~TBuffer() {
  // Descendants whose elements need releasing do it in their own destructors: by now only this
  // class's hook is left to call.
  if (block_ && capacity_ > 0) FillElements(block_.get(), TFillKind::Release, capacity_);
}

void TBuffer::SetCount(int32_t new_count) {
  const int32_t c = count_;
  if (new_count == c || new_count < 0) return;
  if (new_count > capacity_) {
    // The growth ratio applies when the increase is small compared with what is there.
    int64_t extra = 0;
    if (int64_t{new_count - c} * GrowDen < int64_t{c} * GrowNum && GrowDen != 0)
      extra = int64_t{new_count} * GrowNum / GrowDen;
    const int64_t new_capacity = new_count + extra;
    if (new_capacity > std::numeric_limits<int32_t>::max()) throw EOutOfMemory();
    ChangeCapacity(static_cast<int32_t>(new_capacity));
    count_ = new_count;
  } else if (new_count < c) {
    Delete(new_count, c - new_count, true);
  } else {
    count_ = new_count;
  }
}

void TBuffer::ChangeCapacity(int32_t new_capacity) {
  const uint64_t bytes = static_cast<uint64_t>(new_capacity) * static_cast<uint64_t>(elem_size_);
  if (bytes > static_cast<uint64_t>(std::numeric_limits<ptrdiff_t>::max())) throw EOutOfMemory();
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
  if (!block) throw EOutOfMemory();
  const size_t used = static_cast<size_t>(count_) * elem_size_;
  FillElements(block.get() + used, TFillKind::Initialise, new_capacity - count_);
  if (block_) {
    if (count_ > 0) std::memcpy(block.get(), block_.get(), used);
    FillElements(block_.get() + used, TFillKind::Release, capacity_ - count_);
  }
  block_ = std::move(block);
  capacity_ = new_capacity;
}

void TBuffer::Delete(int32_t index, int32_t n, bool release) {
  const int32_t c = count_;
  if (c < 1 || index < 0 || index > c - 1 || n < 1 || int64_t{index} + n - 1 > c - 1) return;
  if (release) FillElements(ItemPtr(index), TFillKind::Release, n);
  std::memmove(ItemPtr(index), ItemPtr(index + n),
               static_cast<size_t>(c - (index + n)) * elem_size_);
  FillElements(ItemPtr(c - n), TFillKind::Initialise, n);
  count_ = c - n;
}

void TBuffer::FillElements(void*, TFillKind, int32_t) {}

int32_t TBuffer::CompareElements(const void*, const void*) const {
  return 0;
}

int32_t TBuffer::MemorySize() const {
  const int64_t size = int64_t{sizeof(*this)} + int64_t{capacity_} * elem_size_;
  return size > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                    : static_cast<int32_t>(size);
}

void TBuffer::SaveToStream(TStream& stream) {
  const int64_t bytes = int64_t{count_} * elem_size_;
  if (bytes > std::numeric_limits<int32_t>::max()) throw EWriteError();
  stream.WriteBuffer(block_.get(), static_cast<int32_t>(bytes));
}

void TBuffer::LoadFromStream(TStream& stream, int32_t count) {
  SetCount(count);
  const int64_t bytes = int64_t{count_} * elem_size_;
  if (bytes > std::numeric_limits<int32_t>::max()) throw EReadError();
  stream.ReadBuffer(block_.get(), static_cast<int32_t>(bytes));
}

template <typename T>
void TTypedBuffer<T>::FillElements(void* p, TFillKind kind, int32_t n) {
  if (kind == TFillKind::Initialise && n > 0) std::memset(p, 0, static_cast<size_t>(n) * sizeof(T));
}

template class TTypedBuffer<uint8_t>;
template class TTypedBuffer<int32_t>;
template class TTypedBuffer<char>;

int32_t TByteBuffer::CompareElements(const void* p1, const void* p2) const {
  return int32_t{*static_cast<const uint8_t*>(p1)} - int32_t{*static_cast<const uint8_t*>(p2)};
}

void TByteBuffer::FillBytes(uint8_t value) {
  if (Count() > 0) std::memset(Data(), value, static_cast<size_t>(Count()));
}

int32_t TLongBuffer::CompareElements(const void* p1, const void* p2) const {
  int32_t a, b;
  std::memcpy(&a, p1, sizeof a);
  std::memcpy(&b, p2, sizeof b);
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t TLongBuffer::Add(int32_t value) {
  SetCount(Count() + 1);
  Data()[Count() - 1] = value;
  return Count() - 1;
}

void TCharBuffer::AddPart(const std::string& s, int32_t from, int32_t len) {
  const int64_t length = static_cast<int64_t>(s.size());
  if (from < 1 || from > length || len <= 0 || int64_t{from} + len - 1 > length) return;
  if (int64_t{Count()} + len > std::numeric_limits<int32_t>::max()) throw EOutOfMemory();
  const int32_t start = Count();
  SetCount(start + len);
  std::memcpy(Data() + start, s.data() + (from - 1), static_cast<size_t>(len));
}

}  // namespace vestrel
