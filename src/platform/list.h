// The class library's list of untyped pointers, with its index check.
#pragma once

#include <cstdint>
#include <vector>

namespace vestrel {

class TList {
 public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;
  virtual ~TList() = default;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t Capacity() const { return static_cast<int32_t>(items_.capacity()); }

  // Indexed access; an index outside 0 .. Count - 1 raises EListError.
  void* Get(int32_t index) const;
  void Put(int32_t index, void* item);

  int32_t Add(void* item);
  void Insert(int32_t index, void* item);
  // Removes the slot only; whatever the item points at is the caller's.
  void Delete(int32_t index);
  int32_t Remove(void* item);
  int32_t IndexOf(const void* item) const;
  // Empties the list and gives its storage back.
  virtual void Clear();

 protected:
  [[noreturn]] static void IndexError(int32_t index);

 private:
  std::vector<void*> items_;
};

}  // namespace vestrel
