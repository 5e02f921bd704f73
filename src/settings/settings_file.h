// The settings file in the user's profile: %APPDATA%\Vestrel\settings.ini, read with a size
// bound and written whole or not at all.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/file_writer.h"
#include "settings/settings.h"

namespace vestrel {

constexpr char kSettingsFolderName[] = "Vestrel";
constexpr char kSettingsFileName[] = "settings.ini";

// The settings file's path under the folder for program settings; empty when that is empty.
std::string SettingsFilePath(const std::string& app_data_folder);

// The file's settings, value by value; Missing when there is no file, Unreadable (with the
// system's words) when it cannot be read, Damaged when it is larger than kMaxSettingsFileBytes.
TSettingsRead ReadSettingsFile(const std::string& path, TFileOperations& files = SystemFiles());

// Writes settings to path whole or not at all, making its folder first.
TWriteOutcome WriteSettingsFile(const std::string& path, const TSettings& settings,
                                TFileOperations& files = SystemFiles());

}  // namespace vestrel
