#include "buffers/QxList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace vestrel {
namespace {

// Records its name in a shared log when it is freed.
class Item {
 public:
  Item(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  ~Item() { log_.push_back(name_); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(TQxOwnedObjectList, FreesItsItemsInIndexOrderAndSkipsNull) {
  std::vector<std::string> freed;
  TQxOwnedObjectList<Item> list;
  list.Add(std::make_unique<Item>("first", freed));
  list.Add(std::unique_ptr<Item>());
  list.Add(std::make_unique<Item>("second", freed));
  list.Add(std::make_unique<Item>("third", freed));
  list.Clear();
  EXPECT_EQ(freed, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(list.Count(), 0);
}

TEST(TQxOwnedObjectList, DestructionFreesEverythingAndExtractedItemsSurvive) {
  std::vector<std::string> freed;
  std::unique_ptr<Item> kept;
  { TQxOwnedObjectList<Item> empty; }
  {
    TQxOwnedObjectList<Item> list;
    list.Add(std::make_unique<Item>("a", freed));
    list.Add(std::make_unique<Item>("b", freed));
    kept = list.Extract(0);
    EXPECT_EQ(list.Count(), 1);
  }
  EXPECT_EQ(freed, (std::vector<std::string>{"b"}));
  kept.reset();
  EXPECT_EQ(freed, (std::vector<std::string>{"b", "a"}));
}

TEST(TQxObjectList, IndexOutsideTheItemsRaisesTheListError) {
  TQxObjectList<int> list;
  int value = 3;
  list.Add(&value);
  EXPECT_EQ(list[0], &value);
  for (int32_t index : {-1, 1}) {
    try {
      list.Items(index);
      FAIL() << index;
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

}  // namespace
}  // namespace vestrel
