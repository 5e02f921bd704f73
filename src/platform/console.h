// What a program run from a command line has of it: its arguments, its standard output and
// error (a console, a file or a pipe), Ctrl+C in its console, and programs started beside it.
#pragma once

#include <string>
#include <vector>

namespace vestrel {

// The program's arguments in UTF-8, without its own name, split by the system's rules.
std::vector<std::string> CommandLineArguments();

enum class TStandardStream { Output, Error };

// Writes UTF-8 text to standard output or error: to a console as its Unicode characters, to
// anything else (a file, a pipe) as the UTF-8 bytes, unchanged (no byte-order mark, no line ends
// added). False, with the reason in one sentence, when the stream is missing or refuses.
bool WriteStandardStream(TStandardStream stream, const std::string& text, std::string& reason);

// A window program is not given the console of the command line that started it: this takes
// that console (when there is one) for whichever standard stream it lacks. True when standard
// error then leads somewhere.
bool UseParentConsole();

// From now on Ctrl+C and Ctrl+Break in the console ask the program to stop
// (ConsoleCancelRequested) instead of ending it on the spot.
void CatchConsoleCancel();
bool ConsoleCancelRequested();

// Starts the program file_name, which lies beside this program's own file, with this program's
// own arguments as they were written, and does not wait for it. False with the reason.
bool StartProgramBeside(const std::string& file_name, std::string& reason);

}  // namespace vestrel
