#include "app/elevated_restart.h"

namespace vestrel {

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
    return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are taken literally unless a quotation mark follows them: then each stands
    // for half of itself, and an odd one makes the mark a character.
    if (c == '"') backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // The closing quote follows: the backslashes before it are doubled.
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (!joined.empty()) joined += ' ';
    joined += QuoteArgument(argument);
  }
  return joined;
}

std::string RestartArguments(const std::string& title, const std::string& start) {
  // Each text joined to its option, so that a text that looks like an option (--help, /?) is
  // still taken as the text; an empty text, which the command line refuses, is left out and the
  // new window starts with its remembered or default text there.
  std::vector<std::string> arguments;
  if (!title.empty()) arguments.push_back("--title=" + title);
  if (!start.empty()) arguments.push_back("--start=" + start);
  return JoinArguments(arguments);
}

std::string RestartFailedNotice(const std::string& error) {
  return "Vestrel could not start as administrator" + (error.empty() ? "." : ": " + error);
}

}  // namespace vestrel
