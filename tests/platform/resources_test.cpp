#include "platform/resources.h"

#include <gtest/gtest.h>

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

TEST(Resources, AMissingNameRaisesResNotFound) {
  try {
    OpenResource("NoSuchPicture");
    FAIL();
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NoSuchPicture not found");
  }
}

}  // namespace
}  // namespace vestrel
