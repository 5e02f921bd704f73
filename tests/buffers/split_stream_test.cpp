#include "buffers/uSplitStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/exceptions.h"

// Allocation failure on demand: buffers allocate their elements through the nothrow array new,
// which here fails once a countdown reaches zero. The other array forms go through malloc too,
// so that every block is freed the way it was allocated.
namespace {
int g_array_allocations_before_failure = -1;  // -1: never fail
}  // namespace

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (g_array_allocations_before_failure == 0) return nullptr;
  if (g_array_allocations_before_failure > 0) --g_array_allocations_before_failure;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace vestrel {
namespace {

// A 400-byte source whose byte i is i mod 256.
class SplitStreamTest : public ::testing::Test {
 protected:
  SplitStreamTest() {
    for (int i = 0; i < 400; ++i)
      source_bytes_.push_back(static_cast<uint8_t>(i));
    source_.WriteBuffer(source_bytes_.data(), 400);
  }

  std::vector<uint8_t> ReadAll(TStream& stream, int32_t count) {
    std::vector<uint8_t> out(static_cast<size_t>(count));
    out.resize(static_cast<size_t>(stream.Read(out.data(), count)));
    return out;
  }

  std::vector<uint8_t> SourceRange(int from, int to) {
    return std::vector<uint8_t>(source_bytes_.begin() + from, source_bytes_.begin() + to);
  }

  std::vector<uint8_t> source_bytes_;
  TMemoryStream source_;
};

TEST_F(SplitStreamTest, OneReadSpansBlocks) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(100, 5);
  blocks.AddBlock(300, 5);
  blocks.EndBlocks();
  EXPECT_EQ(blocks.Size(), 10);

  std::vector<uint8_t> expected = SourceRange(100, 105);
  const std::vector<uint8_t> second = SourceRange(300, 305);
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(ReadAll(blocks, 10), expected);
  EXPECT_EQ(blocks.Position(), 10);
  EXPECT_EQ(ReadAll(blocks, 1).size(), 0u);

  blocks.SetPosition(3);
  EXPECT_EQ(ReadAll(blocks, 4), (std::vector<uint8_t>{103, 104, 300 % 256, 301 % 256}));
}

TEST_F(SplitStreamTest, EveryPortionRepositionsTheSharedSource) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(10, 4);
  blocks.AddBlock(50, 4);
  blocks.EndBlocks();
  EXPECT_EQ(ReadAll(blocks, 3), SourceRange(10, 13));
  source_.SetPosition(399);  // someone else moves the source
  EXPECT_EQ(ReadAll(blocks, 3), (std::vector<uint8_t>{13, 50, 51}));
}

TEST_F(SplitStreamTest, ZeroSizeBlocksArePassedOver) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(0, 2);
  blocks.AddBlock(200, 0);
  blocks.AddBlock(20, 2);
  blocks.AddBlock(300, 0);
  blocks.EndBlocks();
  EXPECT_EQ(ReadAll(blocks, 10), (std::vector<uint8_t>{0, 1, 20, 21}));
  EXPECT_EQ(ReadAll(blocks, 10).size(), 0u);
}

TEST_F(SplitStreamTest, SeekClampsToTheStream) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(0, 4);
  blocks.AddBlock(100, 6);
  blocks.EndBlocks();
  struct Case {
    int64_t offset;
    SeekOrigin origin;
    int64_t expected;
  };
  const Case cases[] = {
      {-5, SeekOrigin::Beginning, 0}, {20, SeekOrigin::Beginning, 10},
      {3, SeekOrigin::End, 7},        {0, SeekOrigin::End, 10},
      {-2, SeekOrigin::Current, 8},   {99, SeekOrigin::Current, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(blocks.Seek(c.offset, c.origin), c.expected)
        << c.offset << " from " << static_cast<int>(c.origin);
  blocks.SetPosition(4);
  EXPECT_EQ(blocks.Seek(1, static_cast<SeekOrigin>(7)), 4);
}

TEST_F(SplitStreamTest, BlocksRunningPastTheSourceEndDeliverWhatIsThere) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(395, 10);
  blocks.EndBlocks();
  uint8_t buffer[10];
  EXPECT_EQ(blocks.Read(buffer, 10), 5);
  EXPECT_EQ(blocks.Position(), 10);
  EXPECT_EQ(blocks.Read(buffer, 10), 0);
  blocks.SetPosition(0);
  EXPECT_THROW(blocks.ReadBuffer(buffer, 10), EReadError);
}

TEST_F(SplitStreamTest, AddingOnlyBetweenBeginAndEnd) {
  TStreamBlocksStream blocks(source_);
  try {
    blocks.AddBlock(0, 1);
    FAIL() << "AddBlock before BeginBlocks";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "not in the adding separation state");
  }
  blocks.BeginBlocks();
  blocks.AddBlock(0, 1);
  blocks.EndBlocks();
  EXPECT_THROW(blocks.AddBlock(1, 1), Exception);
  EXPECT_EQ(blocks.Size(), 1);
}

TEST_F(SplitStreamTest, RejectsNegativeBlocksAndKeepsTheList) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(5, 2);
  EXPECT_THROW(blocks.AddBlock(-1, 2), Exception);
  EXPECT_THROW(blocks.AddBlock(1, -2), Exception);
  EXPECT_THROW(blocks.AddBlock(1, 0x7FFFFFFF), Exception);
  blocks.EndBlocks();
  EXPECT_EQ(blocks.Size(), 2);
  EXPECT_EQ(ReadAll(blocks, 9), (std::vector<uint8_t>{5, 6}));
}

TEST_F(SplitStreamTest, ABlockThatRunsOutOfMemoryIsNotAddedToAnyList) {
  // The first block allocates in each of the three lists; fail the second and the third.
  for (int allocations_before_failure : {1, 2}) {
    TStreamBlocksStream blocks(source_);
    blocks.BeginBlocks();
    g_array_allocations_before_failure = allocations_before_failure;
    EXPECT_THROW(blocks.AddBlock(100, 5), EOutOfMemory);
    g_array_allocations_before_failure = -1;
    blocks.AddBlock(300, 3);
    blocks.AddBlock(20, 2);
    blocks.EndBlocks();
    EXPECT_EQ(blocks.Size(), 5);
    EXPECT_EQ(ReadAll(blocks, 9), (std::vector<uint8_t>{300 % 256, 301 % 256, 302 % 256, 20, 21}));
  }
}

TEST_F(SplitStreamTest, ManySmallBlocksAreFoundWherever) {
  // One block per source byte, read in odd portions and from positions sought at random.
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  for (int32_t k = 0; k < 400; ++k) {
    blocks.AddBlock(399 - k, 1);
    if (k % 7 == 0) blocks.AddBlock(0, 0);
  }
  blocks.EndBlocks();
  std::vector<uint8_t> reversed(source_bytes_.rbegin(), source_bytes_.rend());
  std::vector<uint8_t> got;
  for (int32_t n = 1; got.size() < 400; n = n * 3 % 17 + 1) {
    const std::vector<uint8_t> part = ReadAll(blocks, n);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, reversed);
  for (int32_t position : {399, 0, 250, 7, 8, 398}) {
    blocks.SetPosition(position);
    EXPECT_EQ(ReadAll(blocks, 2),
              std::vector<uint8_t>(reversed.begin() + position,
                                   reversed.begin() + std::min(position + 2, 400)))
        << position;
  }
}

TEST_F(SplitStreamTest, BeginBlocksAgainStartsAnEmptyList) {
  TStreamBlocksStream blocks(source_);
  blocks.BeginBlocks();
  blocks.AddBlock(0, 8);
  blocks.EndBlocks();
  blocks.BeginBlocks();
  blocks.AddBlock(40, 2);
  blocks.EndBlocks();
  EXPECT_EQ(blocks.Size(), 2);
  EXPECT_EQ(ReadAll(blocks, 8), (std::vector<uint8_t>{40, 41}));
}

TEST_F(SplitStreamTest, EmptyAndWriteOnly) {
  TStreamBlocksStream blocks(source_);
  uint8_t byte = 0;
  EXPECT_EQ(blocks.Read(&byte, 1), 0);
  try {
    blocks.Write(&byte, 1);
    FAIL() << "Write must raise";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Invalid stream operation (write)");
  }
}

// Counts its own destruction, to show who frees the source.
class TrackedStream : public TMemoryStream {
 public:
  explicit TrackedStream(bool& destroyed) : destroyed_(destroyed) {}
  ~TrackedStream() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST(TStreamBlocksStream, FreesOnlyAnOwnedSource) {
  bool destroyed = false;
  {
    TrackedStream borrowed(destroyed);
    { TStreamBlocksStream blocks(borrowed); }
    EXPECT_FALSE(destroyed);
  }
  destroyed = false;
  { TStreamBlocksStream blocks(std::make_unique<TrackedStream>(destroyed)); }
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace vestrel
