// Screenshots of a window as the screen shows it, saved as PNG files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel {

// The screen's pixels in rect (screen coordinates): top-down rows of blue, green, red without
// padding. Empty when the screen cannot be read.
std::vector<uint8_t> ScreenPixels(const RECT& rect);

// Copies window's rectangle from the screen and writes it to path as a 24-bit PNG file.
bool SaveWindowScreenshot(HWND window, const std::string& path);
// The same for a rectangle of the screen.
bool SaveScreenshot(const RECT& rect, const std::string& path);

}  // namespace vestrel
