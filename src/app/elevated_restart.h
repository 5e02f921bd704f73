// Starting Vestrel again as administrator, so that it may read a report window of a program
// that runs elevated: the command line the new one gets, and what came of the attempt. The
// start itself is the Windows build's (win32/elevated_restart_win32.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vestrel {

// One argument as the system's command-line splitting (CommandLineToArgvW, and the C runtime's
// own) reads it back unchanged: as it is when it needs no quotes, else in double quotes, with
// each quotation mark and each run of backslashes before a quotation mark (or before the closing
// quote) escaped by backslashes. An empty argument is "".
std::string QuoteArgument(const std::string& argument);

// The arguments, each quoted, separated by single blanks.
std::string JoinArguments(const std::vector<std::string>& arguments);

// The new Vestrel's arguments: the two search texts, each joined to its option (--title=TEXT), an
// empty one left out.
std::string RestartArguments(const std::string& title, const std::string& start);

enum class TRestartOutcome {
  Started,   // the new Vestrel runs and shows its window: this one may close
  Declined,  // the user refused the elevation prompt: nothing changes
  Failed,    // the system could not start it
};

struct TRestartResult {
  TRestartOutcome Outcome = TRestartOutcome::Failed;
  std::string Error;  // the system's words, for Failed
};

// Starts Vestrel as administrator with the two search texts and waits (for a while) until its
// window is up.
using TElevatedRestarter =
    std::function<TRestartResult(const std::string& title, const std::string& start)>;

// The status line when the restart failed.
std::string RestartFailedNotice(const std::string& error);

}  // namespace vestrel
