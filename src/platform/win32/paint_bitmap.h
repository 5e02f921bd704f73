// Painting a TBitmap on a device context (Windows build only).
#pragma once

#include <windows.h>

#include "platform/bitmap.h"

namespace vestrel {

// Draws bitmap at its own size with its top-left corner at (x, y); the device context's clip
// region cuts it. An empty bitmap draws nothing.
void PaintBitmap(HDC dc, TBitmap& bitmap, int x, int y);

}  // namespace vestrel
