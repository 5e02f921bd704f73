// Screenshots of a window as the screen shows it, saved as PNG files.
#pragma once

#include <windows.h>

#include <string>

namespace vestrel {

// Copies window's rectangle from the screen and writes it to path as a 24-bit PNG file.
bool SaveWindowScreenshot(HWND window, const std::string& path);

}  // namespace vestrel
