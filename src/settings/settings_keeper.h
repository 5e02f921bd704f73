// The settings of one run: read once at the start, and written whole whenever one of them
// changes (a search that found a report window, a report saved to another folder, the window
// closed at another place). A file that could not be read is never written over: the run
// starts with the defaults, leaves the file alone and says so.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "settings/settings.h"

namespace vestrel {

class TSettingsKeeper {
 public:
  // path: the settings file (empty: nothing is read or written). files must outlive this.
  explicit TSettingsKeeper(std::string path, TFileOperations& files = SystemFiles())
      : path_(std::move(path)), files_(files) {}

  // Reads the file. Returns what the status line says of it, one sentence, when it could not be
  // used whole; empty when it was used whole or is missing.
  std::string Load();

  const TSettings& Settings() const { return settings_; }
  const std::string& Path() const { return path_; }
  // False after a file that could not be read: this run leaves it alone.
  bool Writable() const { return writable_; }

  void RememberSearch(const std::string& title, const std::string& start);
  void RememberWindowBounds(const TRect& bounds);
  void RememberSaveFolder(const std::string& folder);

  // The last write's failure in the system's words; empty after a good write.
  const std::string& LastWriteError() const { return last_write_error_; }

 private:
  // Keeps changed and writes it when it differs from what is kept.
  void Store(const TSettings& changed);

  std::string path_;
  TFileOperations& files_;
  TSettings settings_;
  bool writable_ = true;
  std::string last_write_error_;
};

}  // namespace vestrel
