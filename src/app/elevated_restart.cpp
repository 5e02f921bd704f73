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
  return JoinArguments({"--title", title, "--start", start});
}

std::string RestartFailedNotice(const std::string& error) {
  return "Vestrel could not start as administrator" + (error.empty() ? "." : ": " + error);
}

}  // namespace vestrel
