// The main window's instruction pictures: PNG files stored as the program's raw-data resources,
// decoded into the image controls' bitmaps while the window is created.
#pragma once

#include <string>

#include "platform/bitmap.h"
#include "platform/resources.h"

namespace vestrel {

// Decodes the resource name into bitmap through the image loader, which recognises the format
// by the first bytes. A format it does not know leaves bitmap as it was, silently; a missing
// resource or a damaged picture raises. The stream is released on every path.
void LoadResPicture(const std::string& name, TBitmap& bitmap, const TResourceOpener& open);

}  // namespace vestrel
