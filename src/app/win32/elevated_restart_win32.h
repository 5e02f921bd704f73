// Starts this program again as administrator (the shell's "runas" verb, which asks the user)
// with the two search texts, and waits a while for the new one's main window.
#pragma once

#include <windows.h>

#include <string>

#include "app/elevated_restart.h"

namespace vestrel {

// How long the new program may take to show its window before this one closes anyway.
constexpr DWORD kRestartWaitMs = 10000;

// owner: the window the system's prompt belongs to; window_class: the class of the main window
// that the new program shows once it has started.
TRestartResult RestartElevated(HWND owner, const wchar_t* window_class, const std::string& title,
                               const std::string& start);

}  // namespace vestrel
