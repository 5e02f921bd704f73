// The system's Save dialog for a report (Windows build only).
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace vestrel {

// Opens in folder (empty: the system's choice) offering name, with the "Text files (*.txt)"
// filter; the dialog asks before a file is replaced. The chosen path, or nullopt when the user
// cancelled (or the dialog could not be shown).
std::optional<std::string> ShowSaveDialog(HWND owner, const std::string& folder,
                                          const std::string& name);

}  // namespace vestrel
