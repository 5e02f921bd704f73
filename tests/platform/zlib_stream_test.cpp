#include "platform/zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace vestrel {
namespace {

std::string Compress(const std::string& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(&out[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 6);
  out.resize(size);
  return out;
}

// Incompressible text larger than the stream's input portion.
std::string Noise(size_t n) {
  std::mt19937 random(1);
  std::string s(n, '\0');
  for (auto& c : s)
    c = static_cast<char>(random());
  return s;
}

class ZlibStreamTest : public ::testing::Test {
 protected:
  void SetSource(const std::string& bytes, const std::string& prefix = "") {
    source_.Clear();
    const std::string all = prefix + bytes;
    source_.WriteBuffer(all.data(), static_cast<int32_t>(all.size()));
    source_.SetPosition(static_cast<int64_t>(prefix.size()));
  }
  std::string ReadExactly(TStream& s, int32_t n) {
    std::string out(static_cast<size_t>(n), '\0');
    s.ReadBuffer(&out[0], n);
    return out;
  }
  TMemoryStream source_;
};

TEST_F(ZlibStreamTest, ReadsContinueWhereTheyStoppedWhateverTheSourceDoes) {
  const std::string raw = Noise(200000);
  SetSource(Compress(raw), "prefix");
  TDecompressionStream inflater(source_);
  std::string got;
  for (int32_t n : {1, 999, 70000, 100000, 29000 - 1}) {
    got += ReadExactly(inflater, n);
    source_.SetPosition(0);  // others move the shared source in between
  }
  got += ReadExactly(inflater, 1);
  EXPECT_EQ(got, raw);
  EXPECT_EQ(inflater.Position(), 200000);
  char extra;
  EXPECT_EQ(inflater.Read(&extra, 1), 0);
}

TEST_F(ZlibStreamTest, SeekToZeroRestarts) {
  const std::string raw = Noise(100000);
  SetSource(Compress(raw), "xy");
  TDecompressionStream inflater(source_);
  ReadExactly(inflater, 90000);
  EXPECT_EQ(inflater.Seek(0, SeekOrigin::Beginning), 0);
  EXPECT_EQ(ReadExactly(inflater, 100000), raw);
  // Forward seeks inflate and drop; backward ones start over.
  EXPECT_EQ(inflater.Seek(10, SeekOrigin::Beginning), 10);
  EXPECT_EQ(ReadExactly(inflater, 5), raw.substr(10, 5));
  EXPECT_EQ(inflater.Seek(100, SeekOrigin::Current), 115);
  EXPECT_EQ(ReadExactly(inflater, 5), raw.substr(115, 5));
  EXPECT_THROW(inflater.Seek(0, SeekOrigin::End), ECompressionError);
  EXPECT_THROW(inflater.Seek(-1, SeekOrigin::Current), ECompressionError);
}

TEST_F(ZlibStreamTest, EarlyEndIsAReadError) {
  const std::string z = Compress(Noise(1000));
  SetSource(z.substr(0, z.size() / 2));
  TDecompressionStream inflater(source_);
  char buffer[1000];
  EXPECT_LT(inflater.Read(buffer, 1000), 1000);
  SetSource(z);
  TDecompressionStream whole(source_);
  ReadExactly(whole, 1000);
  try {
    ReadExactly(whole, 1);
    FAIL() << "read past the end";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
}

// Compressed data that holds prefix intact and then turns invalid.
std::string ValidThenDamaged(const std::string& prefix) {
  z_stream z{};
  deflateInit(&z, 6);
  std::string out(compressBound(static_cast<uLong>(prefix.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(prefix.data()));
  z.avail_in = static_cast<uInt>(prefix.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_SYNC_FLUSH);  // ends on a byte boundary, before the next block's header
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out + std::string(4, '\xff');  // a block of the reserved type 3
}

TEST_F(ZlibStreamTest, DamageIsReportedOnlyWhenItsBytesAreNeeded) {
  // The stream reads ahead; what came before the damage is still delivered in full.
  const std::string raw = Noise(5000);
  SetSource(ValidThenDamaged(raw));
  TDecompressionStream inflater(source_);
  EXPECT_EQ(ReadExactly(inflater, 10), raw.substr(0, 10));
  EXPECT_EQ(ReadExactly(inflater, 4990), raw.substr(10));
  char byte;
  EXPECT_THROW(inflater.Read(&byte, 1), ECompressionError);
  // Starting over clears the damage until it is met again.
  inflater.Seek(0, SeekOrigin::Beginning);
  EXPECT_EQ(ReadExactly(inflater, 5000), raw);
  EXPECT_THROW(inflater.Read(&byte, 1), ECompressionError);
}

// A source that hands out one byte per read, as image data split into one-byte chunks does.
class TrickleStream : public TMemoryStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    return TMemoryStream::Read(buffer, count > 0 ? 1 : 0);
  }
};

TEST_F(ZlibStreamTest, ByteByByteSourcesAndWrongChecksums) {
  const std::string raw = Noise(70000);
  const std::string good = Compress(raw);
  std::string bad = good;
  bad.back() = static_cast<char>(bad.back() ^ 0x40);
  const std::string* const compressed[] = {&good, &bad};
  for (const std::string* z : compressed) {
    TrickleStream trickle;
    trickle.WriteBuffer(z->data(), static_cast<int32_t>(z->size()));
    trickle.SetPosition(0);
    TDecompressionStream inflater(trickle);
    EXPECT_EQ(ReadExactly(inflater, 70000), raw);
    // A wrong checksum is damage just after the last byte.
    char byte;
    if (z == &good)
      EXPECT_EQ(inflater.Read(&byte, 1), 0);
    else
      EXPECT_THROW(inflater.Read(&byte, 1), ECompressionError);
    // Unless the checksum is ignored: then the data simply ends, also after a restart.
    TReadOnlyMemoryStream source(z->data(), static_cast<int64_t>(z->size()));
    TDecompressionStream unchecked(source, TDecompressionStream::TChecksum::kIgnore);
    for (int pass = 0; pass < 2; ++pass) {
      unchecked.Seek(0, SeekOrigin::Beginning);
      EXPECT_EQ(ReadExactly(unchecked, 70000), raw);
      EXPECT_EQ(unchecked.Read(&byte, 1), 0);
    }
  }
}

TEST_F(ZlibStreamTest, ReadsInPlaceLikeExactReads) {
  // Portions of odd sizes, up to the largest, across the stream's own read-ahead.
  const std::string raw = Noise(1000000);
  SetSource(Compress(raw));
  TDecompressionStream inflater(source_);
  std::string got;
  for (int32_t n = 1; got.size() + n <= raw.size();
       n = n * 7 % TDecompressionStream::kInPlaceBytes + 1) {
    const uint8_t* bytes = inflater.ReadInPlace(n);
    got.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  }
  got += ReadExactly(inflater, static_cast<int32_t>(raw.size() - got.size()));
  EXPECT_EQ(got, raw);
  EXPECT_EQ(inflater.Position(), 1000000);
  EXPECT_THROW(inflater.ReadInPlace(1), EReadError);
  EXPECT_THROW(inflater.ReadInPlace(TDecompressionStream::kInPlaceBytes + 1), EInvalidOperation);

  // Damage is met where its bytes are needed, as by exact reads.
  SetSource(ValidThenDamaged(raw.substr(0, 5000)));
  TDecompressionStream damaged(source_);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(damaged.ReadInPlace(5000)), 5000),
            raw.substr(0, 5000));
  EXPECT_THROW(damaged.ReadInPlace(1), ECompressionError);
}

TEST_F(ZlibStreamTest, DamagedDataRaisesCompressionError) {
  const std::string cases[] = {
      std::string("\x78\x9c\xff\xff\xff\xff", 6),  // invalid block type
      std::string("\x12\x34\x00\x00", 4),          // not a zlib header
      std::string("\x78\x9d\x03\x00", 4),          // header check bits wrong
      std::string("\x88\x1c\x03\x00", 4),          // a window beyond 32 KiB
      std::string("\x78\xbb\x00\x00\x00\x01", 6),  // a preset dictionary is asked for
  };
  for (const std::string& bytes : cases) {
    SetSource(bytes);
    TDecompressionStream inflater(source_);
    char buffer[16];
    try {
      inflater.Read(buffer, 16);
      FAIL() << "no error";
    } catch (const ECompressionError& e) {
      EXPECT_EQ(e.Message(), "error");
    }
  }
  SetSource(Compress("abc"));
  TDecompressionStream inflater(source_);
  EXPECT_THROW(inflater.Write("x", 1), ECompressionError);
}

}  // namespace
}  // namespace vestrel
