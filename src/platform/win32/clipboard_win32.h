// The real clipboard (Windows build).
#pragma once

#include "platform/clipboard.h"

namespace vestrel {

TClipboardSystem& Win32Clipboard();

}  // namespace vestrel
