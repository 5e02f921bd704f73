#include "buffers/ubuf.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {
namespace {

std::vector<int32_t> CapacitiesWhileAppending(TBuffer& buffer, int32_t appends) {
  std::vector<int32_t> capacities;
  for (int32_t i = 0; i < appends; ++i) {
    const int32_t before = buffer.Capacity();
    buffer.SetCount(buffer.Count() + 1);
    if (buffer.Capacity() != before) capacities.push_back(buffer.Capacity());
  }
  return capacities;
}

TEST(TBuffer, GrowsByHalfOfTheNewCountWhenTheIncreaseIsSmall) {
  TByteBuffer buffer;
  EXPECT_EQ(CapacitiesWhileAppending(buffer, 30),
            (std::vector<int32_t>{1, 2, 3, 6, 10, 16, 25, 39}));

  TCharBuffer text;
  text.AddString("0123456789");
  ASSERT_EQ(text.Capacity(), 10);
  text.AddString("ab");
  EXPECT_EQ(text.Capacity(), 18);
}

class QuarterGrowthBuffer : public TBuffer {
 public:
  QuarterGrowthBuffer() : TBuffer(3) { GrowDen = 4; }
};

TEST(TBuffer, DescendantsCanChangeTheGrowthRatio) {
  QuarterGrowthBuffer buffer;
  EXPECT_EQ(CapacitiesWhileAppending(buffer, 28),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 10, 13, 17, 22, 28}));
  EXPECT_EQ(buffer.ElemSize(), 3);
}

TEST(TBuffer, SetCountZeroFillsNewAndDroppedElements) {
  TByteBuffer buffer;
  buffer.SetCount(5);
  EXPECT_EQ(buffer.Capacity(), 5);
  buffer.SetCount(7);
  EXPECT_EQ(buffer.Capacity(), 10);
  for (int32_t i = 0; i < 7; ++i)
    EXPECT_EQ(buffer[i], 0) << i;

  buffer.FillBytes(0xAB);
  buffer.SetCount(3);
  buffer.SetCount(5);
  EXPECT_EQ(buffer[2], 0xAB);
  EXPECT_EQ(buffer[3], 0);
  EXPECT_EQ(buffer[4], 0);
}

TEST(TBuffer, SetCountIgnoresNegativeAndUnchangedCounts) {
  TLongBuffer buffer;
  buffer.Add(7);
  buffer.SetCount(-1);
  buffer.SetCount(1);
  EXPECT_EQ(buffer.Count(), 1);
  EXPECT_EQ(buffer.Capacity(), 1);
  EXPECT_EQ(buffer[0], 7);
}

TEST(TBuffer, ShrinkingKeepsTheCapacity) {
  TCharBuffer buffer;
  buffer.AddString("hello world");
  buffer.Clear();
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_EQ(buffer.Capacity(), 11);
}

TEST(TBuffer, DeleteRemovesAWholeRangeOrNothing) {
  struct Case {
    int32_t index, n;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      {2, 2, {10, 20, 50}},          {0, 5, {}},
      {4, 2, {10, 20, 30, 40, 50}},   // runs past the end: refused whole
      {5, 1, {10, 20, 30, 40, 50}},   // starts past the end
      {-1, 1, {10, 20, 30, 40, 50}},  // negative index
      {1, 0, {10, 20, 30, 40, 50}},
  };
  for (const Case& c : cases) {
    TLongBuffer buffer;
    for (int32_t v : {10, 20, 30, 40, 50})
      buffer.Add(v);
    buffer.Delete(c.index, c.n, true);
    EXPECT_EQ(std::vector<int32_t>(buffer.Data(), buffer.Data() + buffer.Count()), c.expected)
        << "Delete(" << c.index << ", " << c.n << ")";
    for (int32_t i = buffer.Count(); i < 5; ++i)
      EXPECT_EQ(buffer.Data()[i], 0) << "vacated " << i;
  }
}

TEST(TLongBuffer, AddReturnsTheNewIndex) {
  TLongBuffer buffer;
  EXPECT_EQ(buffer.Add(5), 0);
  EXPECT_EQ(buffer.Add(-6), 1);
  EXPECT_EQ(buffer[1], -6);
}

TEST(TCharBuffer, AppendsPartsAndKeepsItsText) {
  TCharBuffer buffer;
  buffer.AddString("");
  buffer.AddPart("abc", 4, 1);
  buffer.AddPart("abc", 1, 0);
  buffer.AddPart("abc", 0, 2);  // before the string's start
  buffer.AddPart("abc", 2, 5);  // runs past its end
  EXPECT_EQ(buffer.Count(), 0);

  buffer.AddString("ab");
  buffer.AddPart("xyz\r\n", 4, 2);
  EXPECT_EQ(buffer.AsString(), "ab\r\n");
  EXPECT_EQ(buffer.AsString(), "ab\r\n");
  EXPECT_EQ(buffer.Count(), 4);
}

TEST(TCharBuffer, KeepsEmbeddedZeroCharacters) {
  TCharBuffer buffer;
  buffer.AddString(std::string("a\0b", 3));
  EXPECT_EQ(buffer.AsString(), std::string("a\0b", 3));
}

TEST(TBuffer, CompareElements) {
  TByteBuffer bytes;
  const uint8_t b200 = 200, b100 = 100;
  EXPECT_GT(bytes.CompareElements(&b200, &b100), 0);
  EXPECT_LT(bytes.CompareElements(&b100, &b200), 0);

  TLongBuffer longs;
  const int32_t minus_one = -1, one = 1;
  EXPECT_LT(longs.CompareElements(&minus_one, &one), 0);

  TBuffer plain(4);
  EXPECT_EQ(plain.CompareElements(&minus_one, &one), 0);
}

TEST(TBuffer, MemorySizeCountsTheAllocatedElements) {
  TLongBuffer buffer;
  const int32_t empty = buffer.MemorySize();
  EXPECT_EQ(empty, static_cast<int32_t>(sizeof(TBuffer)));
  buffer.SetCount(10);
  EXPECT_EQ(buffer.MemorySize(), empty + 40);
}

TEST(TBuffer, SavesAndLoadsRawLittleEndianElements) {
  TLongBuffer buffer;
  buffer.Add(1);
  buffer.Add(256);
  TMemoryStream stream;
  buffer.SaveToStream(stream);
  ASSERT_EQ(stream.DataSize(), 8);
  EXPECT_EQ(std::vector<uint8_t>(stream.Memory(), stream.Memory() + 8),
            (std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 0, 0}));

  TLongBuffer copy;
  stream.SetPosition(0);
  copy.LoadFromStream(stream, 2);
  EXPECT_EQ(copy[0], 1);
  EXPECT_EQ(copy[1], 256);

  // A short stream fails with the read error; the count is already set by then.
  TLongBuffer short_read;
  stream.SetPosition(4);
  EXPECT_THROW(short_read.LoadFromStream(stream, 2), EReadError);
  EXPECT_EQ(short_read.Count(), 2);
}

class SteepGrowthBuffer : public TBuffer {
 public:
  SteepGrowthBuffer() : TBuffer(1) {
    GrowNum = 1 << 20;
    GrowDen = 1;
  }
};

TEST(TBuffer, GrowthPastThirtyTwoBitCountsFailsAndLeavesTheBufferAlone) {
  SteepGrowthBuffer buffer;
  buffer.SetCount(3);
  // The ratio would ask for 2^21 + 2^41 elements.
  EXPECT_THROW(buffer.SetCount(1 << 21), EOutOfMemory);
  EXPECT_EQ(buffer.Count(), 3);
  EXPECT_EQ(buffer.Capacity(), 3);
}

}  // namespace
}  // namespace vestrel
