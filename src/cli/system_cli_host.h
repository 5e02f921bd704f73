// The command line's host on the real system: the standard streams, the file writer, Ctrl+C,
// the remembered search texts and the window program beside this one.
#pragma once

#include <string>

#include "cli/cli_run.h"

namespace vestrel {

// The window program that vestrel.com starts for a command line without --grab.
inline constexpr char kWindowProgramFile[] = "vestrel.exe";

class TSystemCliHost final : public TCliHost {
 public:
  bool WriteOutput(const std::string& text, std::string& reason) override;
  void WriteError(const std::string& text) override;
  bool WriteFile(const std::string& path, const std::string& bytes, std::string& reason) override;
  bool CancelRequested() override;
  TRememberedTexts RememberedTexts() override;
  bool StartWindow(std::string& reason) override;
};

}  // namespace vestrel
