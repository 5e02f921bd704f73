#include "settings/settings_file.h"

namespace vestrel {

std::string SettingsFilePath(const std::string& app_data_folder) {
  if (app_data_folder.empty()) return {};
  return JoinPath(JoinPath(app_data_folder, kSettingsFolderName), kSettingsFileName);
}

TSettingsRead ReadSettingsFile(const std::string& path, TFileOperations& files) {
  TSettingsRead result;
  if (path.empty()) return result;
  TFileRead read = files.ReadAll(path, kMaxSettingsFileBytes);
  switch (read.Status) {
    case TReadStatus::Missing:
      return result;
    case TReadStatus::Failed:
      result.State = TSettingsState::Unreadable;
      result.Problems.push_back(std::move(read.Error));
      return result;
    case TReadStatus::TooLarge:
      result.State = TSettingsState::Damaged;
      result.Problems.push_back(kTooLargeProblem);
      return result;
    case TReadStatus::Read:
      break;
  }
  return ParseSettings(read.Bytes);
}

TWriteOutcome WriteSettingsFile(const std::string& path, const TSettings& settings,
                                TFileOperations& files) {
  if (path.empty()) return TWriteOutcome{false, kNoFileNameError};
  TFileError error;
  const std::string folder = FolderOf(path);
  if (!folder.empty() && !files.MakeFolder(folder, error))
    return TWriteOutcome{false, error.Message};
  return WriteFileWhole(path, FormatSettings(settings), files);
}

}  // namespace vestrel
