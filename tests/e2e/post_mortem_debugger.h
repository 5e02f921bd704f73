// The system's post-mortem debugger setting (the AeDebug key's Debugger and Auto values),
// changed for one test and put back as it was found on every path: by the destructor, and,
// should the test process die half way, from a backup file that the next run or a clean-up
// step restores.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vestrel {

class TPostMortemDebugger {
 public:
  // Restores a backup left behind, saves the present values to backup_path, then registers
  // command (with "%ld %ld" for the process id and the event) to start at once on a fault.
  TPostMortemDebugger(const std::string& command, const std::string& backup_path);
  ~TPostMortemDebugger();
  TPostMortemDebugger(const TPostMortemDebugger&) = delete;
  TPostMortemDebugger& operator=(const TPostMortemDebugger&) = delete;

  // Empty when the command is registered, else what went wrong.
  const std::string& Error() const { return error_; }

  // Puts back the values saved in backup_path and removes the file. True when there was no
  // backup or all values were put back.
  static bool RestoreFromBackup(const std::string& backup_path);

  struct TValue {
    std::string Name;
    bool Present = false;
    DWORD Type = REG_NONE;
    std::vector<BYTE> Data;
  };
  // The present values of Debugger and Auto.
  static std::vector<TValue> Read();

 private:
  std::string backup_path_;
  std::string error_;
};

}  // namespace vestrel
