// Vestrel's command line: the options with their forms, the exit codes and the usage text, in
// one place that the console program, the window program, the README and the tests all read.
//
//   vestrel [--title TEXT] [--start TEXT]                      the window, with these texts
//   vestrel --grab [--title TEXT] [--start TEXT] [--out FILE]  the report's text, no window
//   vestrel --help                                             the usage
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vestrel {

// What a run of the command line ends with. Scripts read these numbers: never change one.
enum class TExitCode : int {
  Whole = 0,            // the whole report was written (also: --help)
  Partial = 1,          // a partial text was written, and standard error says why
  NoReportWindow = 2,   // no report window was found: nothing was written
  UsageError = 3,       // the command line was wrong: nothing was done
  WriteFailed = 4,      // the text could not be written: an earlier FILE stays whole
  WindowNotStarted = 5  // vestrel.com could not start vestrel.exe beside it
};

struct TExitCodeRow {
  TExitCode Code;
  const char* Meaning;  // lines of the usage text; continuation lines after '\n'
};

// Every exit code with its meaning, in order: what the usage text and the README show.
extern const TExitCodeRow kExitCodes[6];

enum class TOptionId { Grab, Title, Start, Out, Help };

struct TOptionRow {
  TOptionId Id;
  const char* Name;       // written --name or /name, in any letter case
  const char* ValueName;  // nullptr: the option takes no value
  const char* Help;       // lines of the usage text; continuation lines after '\n'
};

// The options. A value follows as the next argument, or after '=' (--out=FILE) or ':'
// (/out:FILE) in the same one. Help has further forms: /? -? -h.
extern const TOptionRow kOptions[5];

enum class TCommand {
  ShowWindow,  // the main window, with the texts given
  Grab,        // the report's text to FILE or standard output, no window
  Help,        // the usage to standard output
};

struct TCommandLine {
  TCommand Command = TCommand::ShowWindow;
  std::optional<std::string> Title;  // UTF-8; absent: the remembered text, else the default
  std::optional<std::string> Start;
  std::optional<std::string> Out;
};

struct TParsedCommandLine {
  TCommandLine Line;
  std::string Error;  // one sentence when the command line is wrong (exit code UsageError)
  bool Ok() const { return Error.empty(); }
};

// The longest title search text that can match: the locator reads a window's title up to 1023
// UTF-16 units, so a longer text never begins one.
constexpr size_t kMaxTitleTextUnits = 1023;
// Windows hands a program at most 32767 UTF-16 units of command line: no value given there can
// be longer, nor can any path name.
constexpr size_t kMaxValueUnits = 32767;

// arguments: the command line's arguments in UTF-8, without the program's name. --help (in any
// of its forms, anywhere) wins over everything else.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// text in quotation marks for a message, cut to its first max_bytes (not inside a character)
// and "..." when longer.
std::string QuotedArgument(const std::string& text, size_t max_bytes = 40);

// The usage: forms, options and exit codes, lines ending in '\n'.
std::string UsageText();

}  // namespace vestrel
