// Window-system palettes and the screen's colour capabilities.
//
// Natively these run against a simulated display whose depth and system palette tests can set;
// the Windows build answers them with the real GDI calls.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace vestrel {

// A logical palette with the given entries; 0 when none can be made (no entries).
HPalette CreatePalette(const std::vector<TPaletteEntry>& entries);
// Up to count entries of palette from index start; fewer (or none) when it has fewer.
std::vector<TPaletteEntry> GetPaletteEntries(HPalette palette, int start, int count);
// A palette spread evenly over the colour cube, for showing true-colour pictures on palette
// screens.
HPalette CreateHalftonePalette();
// A new palette with the same entries; 0 for 0.
HPalette CopyPalette(HPalette palette);
// Frees a palette made by the functions above; 0 is ignored.
void DeletePalette(HPalette palette);

// What the screen offers: the device context of the window that has the keyboard focus, or the
// screen's own when no window has it.
struct TScreenCaps {
  int BitsPixel = 32;   // BITSPIXEL
  int Planes = 1;       // PLANES
  int SizePalette = 0;  // SIZEPALETTE: entries of the system palette, 0 on true-colour screens
};
TScreenCaps GetScreenCaps();
// Up to count entries of the system palette from index start.
std::vector<TPaletteEntry> GetSystemPaletteEntries(int start, int count);

// The simulated display of the native build.
namespace simulated_display {
void SetCaps(const TScreenCaps& caps);
void SetSystemPalette(const std::vector<TPaletteEntry>& entries);
// Palettes made and not yet deleted, to find leaks in tests.
int LivePaletteCount();
}  // namespace simulated_display

}  // namespace vestrel
