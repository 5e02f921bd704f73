// Palette helpers that need nothing but the primitives of palette.h.
#include "platform/palette.h"

namespace vestrel {

HPalette CopyPalette(HPalette palette) {
  if (palette == 0) return 0;
  return CreatePalette(GetPaletteEntries(palette, 0, 65535));
}

}  // namespace vestrel
