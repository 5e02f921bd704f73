#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/exceptions.h"

namespace vestrel {
namespace {

TEST(Resources, StoredFilesAreFoundByNameInAnyLetterCase) {
  for (const char* name : {"CLCNVC", "clcnvc"}) {
    const std::unique_ptr<TStream> stream = OpenResource(name);
    ASSERT_NE(stream, nullptr);
    uint8_t signature[8] = {};
    stream->ReadBuffer(signature, 8);
    EXPECT_EQ(signature[1], 'P');  // the table is a PNG file
    EXPECT_GT(stream->Size(), 1000);
  }
}

uint32_t BigEndian32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// The main window's pictures: found under any spelling of their names, and stored as 8-bit RGB
// PNG files without interlace at the sizes the window is laid out for.
TEST(Resources, InstructionPicturesAreFoundInAnyLetterCaseAsRgbPng) {
  const struct {
    const char* names[3];
    uint32_t width, height;
  } pictures[] = {
      {{"SShot", "SSHOT", "sshot"}, 245, 125},
      {{"SShotPre1", "SSHOTPRE1", "sShOtPrE1"}, 272, 25},
      {{"SShotPre2", "SSHOTPRE2", "sshotpre2"}, 272, 44},
  };
  for (const auto& picture : pictures) {
    for (const char* name : picture.names) {
      const std::unique_ptr<TStream> stream = OpenResource(name);
      ASSERT_NE(stream, nullptr) << name;
      // Signature, then the IHDR chunk: length, type, width, height, depth, colour type,
      // compression, filter, interlace.
      uint8_t head[8 + 8 + 13] = {};
      stream->ReadBuffer(head, sizeof head);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(head + 1), 3), "PNG") << name;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(head + 12), 4), "IHDR") << name;
      EXPECT_EQ(BigEndian32(head + 16), picture.width) << name;
      EXPECT_EQ(BigEndian32(head + 20), picture.height) << name;
      EXPECT_EQ(head[24], 8) << name << ": bit depth";
      EXPECT_EQ(head[25], 2) << name << ": colour type RGB";
      EXPECT_EQ(head[28], 0) << name << ": no interlace";
    }
  }
}

TEST(Resources, AMissingNameRaisesResNotFound) {
  try {
    OpenResource("NoSuchPicture");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NoSuchPicture not found");
  }
  // The message names the resource as asked for; a name that only looks like one is no
  // resource either.
  for (const char* name : {"SShotPre3", "SShot.png", ""}) {
    try {
      OpenResource(name);
      ADD_FAILURE() << name;
    } catch (const EResNotFound& e) {
      EXPECT_EQ(e.Message(), std::string("Resource ") + name + " not found");
    }
  }
}

}  // namespace
}  // namespace vestrel
