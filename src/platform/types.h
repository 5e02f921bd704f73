// Small value types shared by the graphics side of the platform layer.
#pragma once

#include <cstdint>

namespace vestrel {

// 0x00BBGGRR, as the window system stores colours.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;

// The names are in parentheses so that the Windows headers' macros of the same names (same
// meaning) do not expand here when both are included.
constexpr uint8_t(GetRValue)(TColor c) {
  return static_cast<uint8_t>(c);
}
constexpr uint8_t(GetGValue)(TColor c) {
  return static_cast<uint8_t>(c >> 8);
}
constexpr uint8_t(GetBValue)(TColor c) {
  return static_cast<uint8_t>(c >> 16);
}
constexpr TColor(RGB)(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

// A window handle: an opaque 32-bit value naming a window; 0 means none. Windows keeps window
// handles 32-bit significant in 64-bit processes too (so that 32- and 64-bit programs can
// exchange them), so the value survives the round trip through this type; the Windows side
// sign-extends it back into a handle.
using HWnd = uint32_t;

// A window-system palette handle; 0 means none.
using HPalette = uintptr_t;
// A window-system memory or object handle (clipboard data and the like); 0 means none.
using THandle = uintptr_t;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRect{left, top, right, bottom};
}

// One palette or colour-table entry, in the window system's order.
struct TPaletteEntry {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  uint8_t Flags = 0;
};

}  // namespace vestrel
