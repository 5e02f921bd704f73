// Lists of objects on top of the pointer list: TQxObjectList holds references, and
// TQxOwnedObjectList also owns its items and frees them when it is cleared or destroyed.
#pragma once

#include <memory>

#include "platform/list.h"

namespace vestrel {

template <typename T>
class TQxObjectList : public TList {
 public:
  // The item at index; an index outside 0 .. Count - 1 raises EListError.
  T* Items(int32_t index) const { return static_cast<T*>(Get(index)); }
  T* operator[](int32_t index) const { return Items(index); }
  int32_t Add(T* item) { return TList::Add(item); }
};

// Every item belongs to the list from the moment it is added. Taking one out with Extract hands
// it back to the caller; Clear and the destructor free the items in index order.
template <typename T>
class TQxOwnedObjectList : public TQxObjectList<T> {
 public:
  TQxOwnedObjectList() = default;
  ~TQxOwnedObjectList() override { Clear(); }

  int32_t Add(std::unique_ptr<T> item) { return TList::Add(item.release()); }
  // Removes the item at index without freeing it; the caller takes it over.
  std::unique_ptr<T> Extract(int32_t index) {
    std::unique_ptr<T> item(this->Items(index));
    TList::Delete(index);
    return item;
  }

  void Clear() override {
    for (int32_t i = 0; i < this->Count(); ++i)
      delete this->Items(i);
    TList::Clear();
  }

 private:
  // Items come in as unique_ptr and leave through Extract, so ownership is always explicit.
  using TQxObjectList<T>::Add;
  using TList::Delete;
  using TList::Insert;
  using TList::Put;
  using TList::Remove;
};

}  // namespace vestrel
