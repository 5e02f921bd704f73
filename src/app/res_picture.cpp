#include "app/res_picture.h"

#include "imaging/uImgUtils.h"
#include "platform/resources.h"

namespace vestrel {

void LoadResPicture(const std::string& name, TBitmap& bitmap, const TResourceOpener& open) {
  const std::unique_ptr<TStream> stream = open(name);
  // Whether the format was known does not matter here: an unknown one shows nothing.
  LoadImageToBitmap(*stream, bitmap);
}

}  // namespace vestrel
