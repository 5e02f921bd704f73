#include "platform/stream.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/exceptions.h"

namespace vestrel {
namespace {

TEST(TMemoryStream, WritesReadsAndSeeksWithTheThreeOrigins) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  EXPECT_EQ(stream.Size(), 6);
  EXPECT_EQ(stream.Position(), 6);
  EXPECT_EQ(stream.Seek(1, SeekOrigin::Beginning), 1);
  EXPECT_EQ(stream.Seek(2, SeekOrigin::Current), 3);
  EXPECT_EQ(stream.Seek(-2, SeekOrigin::End), 4);
  char text[3] = {};
  stream.ReadBuffer(text, 2);
  EXPECT_EQ(std::string(text, 2), "ef");
  EXPECT_EQ(stream.Read(text, 2), 0);
}

TEST(TStream, ReadBufferAndWriteBufferAreAllOrNothing) {
  TMemoryStream stream;
  stream.WriteBuffer("abc", 3);
  stream.SetPosition(1);
  char text[4];
  try {
    stream.ReadBuffer(text, 4);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  stream.ReadBuffer(text, 0);

  const char data[] = "xyz";
  TReadOnlyMemoryStream fixed(data, 3);
  EXPECT_THROW(fixed.WriteBuffer("a", 1), EStreamError);
  fixed.ReadBuffer(text, 3);
  EXPECT_EQ(std::string(text, 3), "xyz");
}

TEST(TMemoryStream, WritingPastTheEndExtendsWithZeros) {
  TMemoryStream stream;
  stream.SetPosition(3);
  stream.WriteBuffer("z", 1);
  ASSERT_EQ(stream.DataSize(), 4);
  EXPECT_EQ(std::memcmp(stream.Memory(), "\0\0\0z", 4), 0);
  stream.SetSize(2);
  EXPECT_EQ(stream.Position(), 2);
}

TEST(TStream, CopyFromCopiesTheWholeSourceForZero) {
  TMemoryStream source;
  source.WriteBuffer("hello", 5);
  TMemoryStream target;
  EXPECT_EQ(target.CopyFrom(source, 0), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(target.Memory()), 5), "hello");
  source.SetPosition(1);
  EXPECT_THROW(target.CopyFrom(source, 9), EReadError);
}

}  // namespace
}  // namespace vestrel
