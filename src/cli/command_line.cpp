#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/unicode_text.h"

namespace vestrel {

const TExitCodeRow kExitCodes[6] = {
    {TExitCode::Whole, "the whole report was written (also: --help, or the window started)"},
    {TExitCode::Partial,
     "a partial text was written: the report was not at its first page, its\n"
     "window closed or did not answer, the text was cut at a limit or refused,\n"
     "or Ctrl+C or Ctrl+Break stopped the reading (the pages read are kept)"},
    {TExitCode::NoReportWindow, "no report window was found: nothing was written"},
    {TExitCode::UsageError, "the command line was wrong (the usage goes to standard error)"},
    {TExitCode::WriteFailed, "the text could not be written: an earlier FILE stays whole"},
    {TExitCode::WindowNotStarted, "vestrel.com could not start vestrel.exe (without --grab)"},
};

const TOptionRow kOptions[5] = {
    {TOptionId::Grab, "grab", nullptr, "read the report's whole text without opening a window"},
    {TOptionId::Title, "title", "TEXT",
     "the beginning of the report window's title\n"
     "(default: the remembered text, else \"Error Report Contents\")"},
    {TOptionId::Start, "start", "TEXT",
     "the beginning of the report's text\n"
     "(default: the remembered text, else \"Exception Information\")"},
    {TOptionId::Out, "out", "FILE",
     "write the text to FILE, UTF-8 with a byte-order mark, whole or\n"
     "not at all (with --grab only; without it: standard output)"},
    {TOptionId::Help, "help", nullptr, "show this text (also /?)"},
};

namespace {

// Help's forms besides --help and /help.
constexpr const char* kHelpForms[] = {"/?", "-?", "-h"};

bool EqualsIgnoringCase(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// An argument split into its option name and the value written into it: "--out=F" gives "out"
// and "F", "/out:F" gives "out" and "F". Not an option when it starts with neither -- nor /.
struct TOptionWord {
  bool IsOption = false;
  std::string Typed;  // the option as typed, without its value: "--out", "/OUT"
  std::string Name;
  std::optional<std::string> Value;
};

TOptionWord SplitOption(const std::string& argument) {
  TOptionWord word;
  size_t prefix = 0;
  char separator = 0;
  if (argument.compare(0, 2, "--") == 0) {
    prefix = 2, separator = '=';
  } else if (!argument.empty() && argument[0] == '/') {
    prefix = 1, separator = ':';
  } else if (argument.size() > 1 && argument[0] == '-') {
    // One dash is no form of ours: an unknown option, not a stray text.
    word.IsOption = true;
    word.Typed = argument;
    return word;
  } else {
    return word;
  }
  word.IsOption = true;
  const size_t at = argument.find(separator, prefix);
  word.Typed = argument.substr(0, at);
  word.Name = argument.substr(prefix, at == std::string::npos ? std::string::npos : at - prefix);
  if (at != std::string::npos) word.Value = argument.substr(at + 1);
  return word;
}

const TOptionRow* FindOption(const std::string& name) {
  for (const TOptionRow& row : kOptions) {
    if (EqualsIgnoringCase(name, row.Name)) return &row;
  }
  return nullptr;
}

bool IsHelp(const std::string& argument) {
  for (const char* form : kHelpForms) {
    if (EqualsIgnoringCase(argument, form)) return true;
  }
  const TOptionWord word = SplitOption(argument);
  const TOptionRow* row = word.IsOption && !word.Value ? FindOption(word.Name) : nullptr;
  return row && row->Id == TOptionId::Help;
}

// A known option in one of its forms, with or without a value: never taken as a value.
bool IsKnownOption(const std::string& argument) {
  if (IsHelp(argument)) return true;
  const TOptionWord word = SplitOption(argument);
  return word.IsOption && FindOption(word.Name) != nullptr;
}

size_t Utf16Units(const std::string& text) {
  size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // a character's first byte
    if (byte >= 0xF0) ++units;           // beyond U+FFFF: a surrogate pair
  }
  return units;
}

// The sentence for a value that can never be used, or empty.
std::string ValueError(TOptionId id, const std::string& typed, const std::string& value) {
  const size_t units = Utf16Units(value);
  if (id == TOptionId::Out) {
    if (value.empty()) return typed + " needs a file name.";
    if (units > kMaxValueUnits)
      return "The " + typed + " file name is " + std::to_string(units) +
             " characters long: no path on Windows is longer than " +
             std::to_string(kMaxValueUnits) + ".";
    return {};
  }
  if (value.empty())
    return "The " + typed + " text is empty: an empty text matches no " +
           (id == TOptionId::Title ? "window." : "report.");
  if (id == TOptionId::Title && units > kMaxTitleTextUnits)
    return "The " + typed + " text is " + std::to_string(units) +
           " characters long: window titles are read up to " + std::to_string(kMaxTitleTextUnits) +
           " characters, so it can never match.";
  if (units > kMaxValueUnits)
    return "The " + typed + " text is " + std::to_string(units) +
           " characters long: longer than any command line Windows passes (" +
           std::to_string(kMaxValueUnits) + ").";
  return {};
}

std::optional<std::string>& Slot(TCommandLine& line, TOptionId id) {
  switch (id) {
    case TOptionId::Title:
      return line.Title;
    case TOptionId::Start:
      return line.Start;
    default:
      return line.Out;
  }
}

// Lines of a table's text, the first after the left column, the rest under it.
void AppendColumn(std::string& usage, const std::string& left, size_t width, const char* text) {
  std::string pad = left;
  pad.resize(std::max(width, left.size() + 1), ' ');
  const char* line = text;
  for (;;) {
    const char* end = std::strchr(line, '\n');
    usage += pad + std::string(line, end ? end : line + std::strlen(line)) + "\n";
    if (!end) break;
    line = end + 1;
    pad.assign(width, ' ');
  }
}

}  // namespace

std::string QuotedArgument(const std::string& text, size_t max_bytes) {
  if (text.size() <= max_bytes) return "\"" + text + "\"";
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return "\"" + text.substr(0, end) + "...\"";
}

TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  TParsedCommandLine parsed;
  if (std::any_of(arguments.begin(), arguments.end(), IsHelp)) {
    parsed.Line.Command = TCommand::Help;
    return parsed;
  }
  bool grab = false;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const TOptionWord word = SplitOption(argument);
    if (!word.IsOption) {
      parsed.Error = "Unexpected argument " + QuotedArgument(argument) +
                     ": a text goes after --title or --start, a file name after --out.";
      return parsed;
    }
    const TOptionRow* row = FindOption(word.Name);
    if (!row) {
      parsed.Error = "Unknown option " + QuotedArgument(word.Typed) + ".";
      return parsed;
    }
    if (!row->ValueName) {
      if (word.Value) {
        parsed.Error = word.Typed + " takes no value.";
        return parsed;
      }
      if (grab) {
        parsed.Error = word.Typed + " is given twice.";
        return parsed;
      }
      grab = true;
      continue;
    }
    std::optional<std::string> value = word.Value;
    if (!value && i + 1 < arguments.size() && !IsKnownOption(arguments[i + 1]))
      value = arguments[++i];
    if (!value) {
      parsed.Error = word.Typed + " needs a " + row->ValueName + " after it.";
      return parsed;
    }
    std::optional<std::string>& slot = Slot(parsed.Line, row->Id);
    if (slot) {
      parsed.Error = word.Typed + " is given twice.";
      return parsed;
    }
    parsed.Error = ValueError(row->Id, word.Typed, *value);
    if (!parsed.Ok()) return parsed;
    slot = std::move(value);
  }
  if (parsed.Line.Out && !grab) {
    parsed.Error = "--out writes what --grab reads: add --grab.";
    return parsed;
  }
  parsed.Line.Command = grab ? TCommand::Grab : TCommand::ShowWindow;
  return parsed;
}

std::string UsageText() {
  std::string usage =
      "Usage: vestrel [--title TEXT] [--start TEXT]\n"
      "       vestrel --grab [--title TEXT] [--start TEXT] [--out FILE]\n"
      "       vestrel --help\n"
      "\n"
      "Without --grab, Vestrel's window opens with the search texts given.\n"
      "With --grab, no window opens: Vestrel finds the error report window, reads\n"
      "its whole text as Grab does and writes it to FILE, or else to standard\n"
      "output (UTF-8; Unicode in a console). Every notice goes to standard error.\n"
      "\n"
      "Options (also written /grab, /title TEXT, /out:FILE, --out=FILE...):\n";
  constexpr size_t kOptionColumn = 16;
  for (const TOptionRow& row : kOptions) {
    std::string left = std::string("  --") + row.Name;
    if (row.ValueName) left += std::string(" ") + row.ValueName;
    AppendColumn(usage, left, kOptionColumn, row.Help);
  }
  usage += "\nExit codes:\n";
  constexpr size_t kCodeColumn = 5;
  for (const TExitCodeRow& row : kExitCodes)
    AppendColumn(usage, "  " + std::to_string(static_cast<int>(row.Code)), kCodeColumn,
                 row.Meaning);
  return usage;
}

}  // namespace vestrel
