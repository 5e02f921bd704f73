#include "settings/settings_keeper.h"

#include "settings/settings_file.h"

namespace vestrel {

std::string TSettingsKeeper::Load() {
  TSettingsRead read = ReadSettingsFile(path_, files_);
  settings_ = std::move(read.Settings);
  switch (read.State) {
    case TSettingsState::Missing:
    case TSettingsState::Read:
      return {};
    case TSettingsState::Unreadable:
      writable_ = false;
      return "Could not read the settings file " + path_ + ": " + read.Problems.front() +
             " Vestrel starts with its defaults and leaves that file alone.";
    case TSettingsState::Damaged:
      break;
  }
  std::string problems;
  for (const std::string& problem : read.Problems)
    problems += (problems.empty() ? "" : ", ") + problem;
  return "Could not use " + problems + " in the settings file " + path_ +
         ": defaults in their place; the file is written anew at the next change.";
}

void TSettingsKeeper::RememberSearch(const std::string& title, const std::string& start) {
  TSettings changed = settings_;
  changed.ReportTitle = title;
  changed.ReportStart = start;
  Store(changed);
}

void TSettingsKeeper::RememberWindowBounds(const TRect& bounds) {
  TSettings changed = settings_;
  changed.WindowBounds = bounds;
  Store(changed);
}

void TSettingsKeeper::RememberSaveFolder(const std::string& folder) {
  TSettings changed = settings_;
  changed.SaveFolder = folder;
  Store(changed);
}

void TSettingsKeeper::Store(const TSettings& changed) {
  if (changed == settings_) return;
  settings_ = changed;
  if (!writable_ || path_.empty()) return;
  last_write_error_ = WriteSettingsFile(path_, settings_, files_).Error;
}

}  // namespace vestrel
