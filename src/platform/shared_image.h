// TSharedImage: picture data shared by several graphics through a reference count.
//
// A graphic holds its data through a TSharedImageRef, which adds a reference when it takes the
// data and drops it when it lets go; the last release calls FreeHandle and deletes the data.
#pragma once

#include <cstdint>
#include <utility>

namespace vestrel {

class TSharedImage {
 public:
  TSharedImage() = default;
  TSharedImage(const TSharedImage&) = delete;
  TSharedImage& operator=(const TSharedImage&) = delete;

  void Reference() { ++ref_count_; }
  void Release() {
    if (--ref_count_ == 0) {
      FreeHandle();
      delete this;
    }
  }
  int32_t RefCount() const { return ref_count_; }

 protected:
  virtual ~TSharedImage() = default;
  // Frees window-system handles the data holds, before it is deleted.
  virtual void FreeHandle() = 0;

 private:
  int32_t ref_count_ = 0;
};

// Holds one reference to shared data of type T (a TSharedImage) or nothing.
template <class T>
class TSharedImageRef {
 public:
  TSharedImageRef() = default;
  explicit TSharedImageRef(T* data) : data_(data) {
    if (data_) data_->Reference();
  }
  TSharedImageRef(const TSharedImageRef& other) : TSharedImageRef(other.data_) {}
  TSharedImageRef(TSharedImageRef&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}
  TSharedImageRef& operator=(TSharedImageRef other) noexcept {
    std::swap(data_, other.data_);
    return *this;
  }
  ~TSharedImageRef() { Reset(); }

  void Reset() {
    if (T* data = std::exchange(data_, nullptr)) data->Release();
  }
  T* Get() const { return data_; }
  T* operator->() const { return data_; }
  T& operator*() const { return *data_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  T* data_ = nullptr;
};

}  // namespace vestrel
