// A run of the command line from its arguments to its exit code: the usage, a usage error, the
// window started, or the report grabbed and written to a file or standard output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/report_harvester.h"
#include "cli/command_line.h"
#include "platform/window_system.h"

namespace vestrel {

// The search texts remembered from the last run (the settings); absent ones take the defaults.
struct TRememberedTexts {
  std::optional<std::string> Title;
  std::optional<std::string> Start;
  // What the window's status line says of a settings file it could not use whole; empty when
  // there is nothing to say.
  std::string Notice = {};
};

struct TSearchTexts {
  std::string Title;
  std::string Start;
};

// The command line's texts first, else the remembered ones, else the defaults.
TSearchTexts ChooseSearchTexts(const TCommandLine& line, const TRememberedTexts& remembered);

// What a run talks to besides the windows. Texts are UTF-8; every line of a message ends with
// CR LF already.
class TCliHost {
 public:
  virtual ~TCliHost() = default;
  // Standard output. False, with the reason in the system's words, when it cannot be written.
  virtual bool WriteOutput(const std::string& text, std::string& reason) = 0;
  // Standard error; nothing to do when it cannot be written.
  virtual void WriteError(const std::string& text) = 0;
  // Writes bytes to the file at path whole or not at all: a failure leaves an earlier file as it
  // was. False with the reason, one sentence.
  virtual bool WriteFile(const std::string& path, const std::string& bytes,
                         std::string& reason) = 0;
  // Whether the user asked to stop (Ctrl+C, Ctrl+Break); asked between two messages.
  virtual bool CancelRequested() = 0;
  virtual TRememberedTexts RememberedTexts() = 0;
  // Starts the window program with this command line and does not wait for it. False with the
  // reason when it cannot.
  virtual bool StartWindow(std::string& reason) = 0;
};

// The byte-order mark that starts a file written by --out (and by Save).
inline constexpr char kUtf8ByteOrderMark[] = "\xEF\xBB\xBF";

// "\n" as "\r\n": the usage and the messages as Windows text.
std::string WithCrLf(const std::string& text);

TExitCode RunCommandLine(const std::vector<std::string>& arguments, TWindowSystem& windows,
                         TCliHost& host, const THarvestLimits& limits = {});

}  // namespace vestrel
