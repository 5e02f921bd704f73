#include "platform/picture.h"

#include <gtest/gtest.h>

#include "platform/bitmap.h"

namespace vestrel {
namespace {

class OtherBitmap : public TBitmap {};

TEST(TPicture, RegistersFormatsByExtensionAndClass) {
  TPicture::RegisterFileFormat<TBitmap>("tst", "Test pictures");
  TPicture::RegisterFileFormat<TBitmap>("tst2", "More test pictures");
  std::optional<TFileFormat> format = TPicture::FindFileFormat(".TST");
  ASSERT_TRUE(format.has_value());
  EXPECT_EQ(format->Description, "Test pictures");
  EXPECT_NE(dynamic_cast<TBitmap*>(format->Create().get()), nullptr);

  // A later registration of the extension wins.
  TPicture::RegisterFileFormat<OtherBitmap>("tst", "Other test pictures");
  EXPECT_EQ(TPicture::FindFileFormat("tst")->GraphicClass, std::type_index(typeid(OtherBitmap)));

  TPicture::UnregisterGraphicClass<OtherBitmap>();
  EXPECT_EQ(TPicture::FindFileFormat("tst")->Description, "Test pictures");
  TPicture::UnregisterGraphicClass<TBitmap>();
  EXPECT_FALSE(TPicture::FindFileFormat("tst").has_value());
  EXPECT_FALSE(TPicture::FindFileFormat("tst2").has_value());
}

}  // namespace
}  // namespace vestrel
