// The user's own folders: where programs keep their settings (%APPDATA% on Windows) and where
// documents go by default. Natively there is no such place: tests name the folders.
#pragma once

#include <string>

namespace vestrel {

// The folder for the user's program settings, or empty when the system cannot tell.
std::string AppDataFolder();
// The user's Documents folder, or empty when the system cannot tell.
std::string DocumentsFolder();

namespace simulated_folders {
// From now on AppDataFolder and DocumentsFolder answer these (native build only).
void Set(const std::string& app_data, const std::string& documents);
}  // namespace simulated_folders

}  // namespace vestrel
