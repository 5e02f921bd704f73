// The simulated display of the native build: palettes are numbered entry lists.
#include <algorithm>
#include <map>

#include "platform/palette.h"

namespace vestrel {

namespace {

struct Display {
  TScreenCaps caps;
  std::vector<TPaletteEntry> system_palette;
  std::map<HPalette, std::vector<TPaletteEntry>> palettes;
  HPalette next_handle = 0x1000;
};

// Never destroyed: the simulated clipboard, a static of the window system, frees the palette
// it holds at the end of the program.
Display& TheDisplay() {
  static auto* display = new Display;
  return *display;
}

}  // namespace

HPalette CreatePalette(const std::vector<TPaletteEntry>& entries) {
  if (entries.empty() || entries.size() > 65535) return 0;
  Display& display = TheDisplay();
  const HPalette handle = display.next_handle++;
  display.palettes[handle] = entries;
  return handle;
}

std::vector<TPaletteEntry> GetPaletteEntries(HPalette palette, int start, int count) {
  const auto found = TheDisplay().palettes.find(palette);
  if (found == TheDisplay().palettes.end() || start < 0 || count <= 0) return {};
  const std::vector<TPaletteEntry>& entries = found->second;
  if (static_cast<size_t>(start) >= entries.size()) return {};
  const size_t end = std::min(entries.size(), static_cast<size_t>(start) + count);
  return std::vector<TPaletteEntry>(entries.begin() + start, entries.begin() + end);
}

HPalette CreateHalftonePalette() {
  // The 6 x 6 x 6 colour cube plus a gray ramp, 256 entries in all.
  std::vector<TPaletteEntry> entries;
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b)
        entries.push_back({static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51),
                           static_cast<uint8_t>(b * 51), 0});
  for (int i = 0; entries.size() < 256; ++i) {
    const auto v = static_cast<uint8_t>(8 + i * 6);
    entries.push_back({v, v, v, 0});
  }
  return CreatePalette(entries);
}

void DeletePalette(HPalette palette) {
  TheDisplay().palettes.erase(palette);
}

TScreenCaps GetScreenCaps() {
  return TheDisplay().caps;
}

std::vector<TPaletteEntry> GetSystemPaletteEntries(int start, int count) {
  const std::vector<TPaletteEntry>& entries = TheDisplay().system_palette;
  if (start < 0 || count <= 0 || static_cast<size_t>(start) >= entries.size()) return {};
  const size_t end = std::min(entries.size(), static_cast<size_t>(start) + count);
  return std::vector<TPaletteEntry>(entries.begin() + start, entries.begin() + end);
}

namespace simulated_display {

void SetCaps(const TScreenCaps& caps) {
  TheDisplay().caps = caps;
}

void SetSystemPalette(const std::vector<TPaletteEntry>& entries) {
  TheDisplay().system_palette = entries;
}

int LivePaletteCount() {
  return static_cast<int>(TheDisplay().palettes.size());
}

}  // namespace simulated_display

}  // namespace vestrel
