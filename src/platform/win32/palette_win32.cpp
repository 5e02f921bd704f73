#include <windows.h>

#include <vector>

#include "platform/palette.h"
#include "platform/win32/window_dc.h"

namespace vestrel {

namespace {

// The device context of the focused window, or the screen's when no window has the focus.
class FocusDC : public TWindowDC {
 public:
  FocusDC() : TWindowDC(GetFocus()) {}
};

std::vector<TPaletteEntry> FromWindows(const std::vector<PALETTEENTRY>& entries, UINT count) {
  std::vector<TPaletteEntry> result;
  for (UINT i = 0; i < count; ++i)
    result.push_back({entries[i].peRed, entries[i].peGreen, entries[i].peBlue, entries[i].peFlags});
  return result;
}

}  // namespace

HPalette CreatePalette(const std::vector<TPaletteEntry>& entries) {
  if (entries.empty() || entries.size() > 65535) return 0;
  std::vector<BYTE> storage(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
  auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<WORD>(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    logical->palPalEntry[i] = {entries[i].Red, entries[i].Green, entries[i].Blue, entries[i].Flags};
  return reinterpret_cast<HPalette>(::CreatePalette(logical));
}

std::vector<TPaletteEntry> GetPaletteEntries(HPalette palette, int start, int count) {
  if (!palette || start < 0 || count <= 0) return {};
  std::vector<PALETTEENTRY> entries(static_cast<size_t>(count));
  const UINT got =
      ::GetPaletteEntries(reinterpret_cast<HPALETTE>(palette), start, count, entries.data());
  return FromWindows(entries, got);
}

HPalette CreateHalftonePalette() {
  FocusDC dc;
  return reinterpret_cast<HPalette>(::CreateHalftonePalette(dc.get()));
}

void DeletePalette(HPalette palette) {
  if (palette) DeleteObject(reinterpret_cast<HGDIOBJ>(palette));
}

TScreenCaps GetScreenCaps() {
  FocusDC dc;
  TScreenCaps caps;
  caps.BitsPixel = GetDeviceCaps(dc.get(), BITSPIXEL);
  caps.Planes = GetDeviceCaps(dc.get(), PLANES);
  caps.SizePalette = GetDeviceCaps(dc.get(), SIZEPALETTE);
  return caps;
}

std::vector<TPaletteEntry> GetSystemPaletteEntries(int start, int count) {
  if (start < 0 || count <= 0) return {};
  FocusDC dc;
  std::vector<PALETTEENTRY> entries(static_cast<size_t>(count));
  const UINT got = ::GetSystemPaletteEntries(dc.get(), start, count, entries.data());
  return FromWindows(entries, got);
}

}  // namespace vestrel
