// Window-system bitmaps in the screen's own format (device-dependent bitmaps): what the
// clipboard's bitmap format carries from one program to another.
//
// Natively the simulated display is a true-colour screen: a device bitmap keeps each pixel's
// colour, as a real one on such a screen does.
#pragma once

#include "platform/types.h"

namespace vestrel {

class TBitmap;

// A device bitmap with bitmap's picture (its colour table turns indexes into colours), made
// with palette (0: none) realized first where the screen has palettes, as ReadDeviceBitmap
// reads it; 0 when the bitmap is empty or the window system cannot make one. The bitmap's
// pixels are only read: pixels it shares stay shared.
THandle CreateDeviceBitmap(TBitmap& bitmap, HPalette palette);
// Reads the device bitmap handle into target as a 24-bit picture, realizing palette (0: none)
// first where the screen has palettes; false when handle names no bitmap that can be read.
// target is changed only on success.
bool ReadDeviceBitmap(THandle handle, HPalette palette, TBitmap& target);
// Frees a device bitmap; 0 is ignored.
void DeleteDeviceBitmap(THandle handle);

namespace simulated_display {
// Device bitmaps made and not yet deleted, to find leaks in tests (native build only).
int LiveDeviceBitmapCount();
}  // namespace simulated_display

}  // namespace vestrel
