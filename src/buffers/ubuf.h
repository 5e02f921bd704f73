// Growable arrays of fixed-size elements, moved as raw bytes.
//
// A buffer keeps Count elements in use inside a block of Capacity elements. Capacity grows by the
// ratio GrowNum / GrowDen of the new count whenever an increase is small compared with what is
// already there, so repeated appends are cheap; it never shrinks while the buffer lives. A fill
// hook puts elements into their initial state when they come into or go out of use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vestrel {

class TStream;

// What FillElements is told about the elements it is handed.
enum class TFillKind {
  Initialise,  // newly allocated or vacated: put them into the initial state
  Release,     // dropped from use or about to be freed
};

class TAbstractBuffer {
 public:
  virtual ~TAbstractBuffer() = default;
};

class TBuffer : public TAbstractBuffer {
 public:
  explicit TBuffer(int32_t elem_size);
  ~TBuffer() override;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return capacity_; }
  int32_t ElemSize() const { return elem_size_; }

  // Changes the number of elements in use. Negative counts and the current count change
  // nothing; growth past the capacity reallocates (EOutOfMemory leaves the buffer as it was);
  // shrinking releases the dropped elements and puts them back into the initial state.
  virtual void SetCount(int32_t new_count);
  // The element hook: n elements starting at p come into use or go out of use.
  virtual void FillElements(void* p, TFillKind kind, int32_t n);
  virtual int32_t CompareElements(const void* p1, const void* p2) const;
  virtual void Clear() { SetCount(0); }
  // Size of the buffer object plus its allocated elements.
  virtual int32_t MemorySize() const;
  // Raw element bytes in memory order, no header.
  virtual void SaveToStream(TStream& stream);
  virtual void LoadFromStream(TStream& stream, int32_t count);

  // Address of element index; no range check.
  void* ItemPtr(int32_t index) { return block_.get() + static_cast<size_t>(index) * elem_size_; }
  const void* ItemPtr(int32_t index) const {
    return block_.get() + static_cast<size_t>(index) * elem_size_;
  }
  // Removes n elements starting at index. A range that is not wholly inside the elements in use
  // is refused whole (nothing changes).
  void Delete(int32_t index, int32_t n, bool release);

 protected:
  uint8_t* Block() { return block_.get(); }
  const uint8_t* Block() const { return block_.get(); }

  int32_t GrowNum = 1;
  int32_t GrowDen = 2;

 private:
  void ChangeCapacity(int32_t new_capacity);

  int32_t count_ = 0;
  int32_t capacity_ = 0;
  const int32_t elem_size_;
  std::unique_ptr<uint8_t[]> block_;
};

// A buffer of T elements indexed through Data(). T must be trivially copyable: elements move as
// raw bytes. New and vacated elements are zero bytes.
template <typename T>
class TTypedBuffer : public TBuffer {
 public:
  TTypedBuffer() : TBuffer(static_cast<int32_t>(sizeof(T))) {}

  T* Data() { return reinterpret_cast<T*>(Block()); }
  const T* Data() const { return reinterpret_cast<const T*>(Block()); }
  T& operator[](int32_t index) { return Data()[index]; }
  const T& operator[](int32_t index) const { return Data()[index]; }

  void FillElements(void* p, TFillKind kind, int32_t n) override;
};

class TByteBuffer : public TTypedBuffer<uint8_t> {
 public:
  int32_t CompareElements(const void* p1, const void* p2) const override;
  // Sets all Count bytes to value.
  void FillBytes(uint8_t value);
};

class TLongBuffer : public TTypedBuffer<int32_t> {
 public:
  int32_t CompareElements(const void* p1, const void* p2) const override;
  // Appends value and returns its index.
  int32_t Add(int32_t value);
};

// A text builder of 8-bit characters.
class TCharBuffer : public TTypedBuffer<char> {
 public:
  void AddString(const std::string& s) { AddPart(s, 1, static_cast<int32_t>(s.size())); }
  // Appends the len characters of s that begin at its 1-based position from. Parts that are
  // empty or not wholly inside s append nothing.
  void AddPart(const std::string& s, int32_t from, int32_t len);
  // The characters in use, as a new string; the buffer keeps them.
  std::string AsString() const { return std::string(Data(), static_cast<size_t>(Count())); }
};

}  // namespace vestrel
