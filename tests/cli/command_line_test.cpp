// The command line as a table: every form of every option, every error, and the usage text that
// the README repeats.
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vestrel {
namespace {

using Args = std::vector<std::string>;
using Text = std::optional<std::string>;

struct Parsed {
  TCommand command = TCommand::ShowWindow;
  Text title = {};
  Text start = {};
  Text out = {};
};

TEST(ParseCommandLine, TakesEveryFormOfEveryOption) {
  const std::string long_title(kMaxTitleTextUnits, 'T');
  std::string emoji_title;  // each emoji is two UTF-16 units
  for (size_t i = 0; i < kMaxTitleTextUnits / 2; ++i)
    emoji_title += "\xF0\x9F\x98\x80";
  struct Case {
    Args args;
    Parsed parsed;
  } cases[] = {
      {{}, {TCommand::ShowWindow}},
      {{"--grab"}, {TCommand::Grab}},
      {{"/grab"}, {TCommand::Grab}},
      {{"/GRAB"}, {TCommand::Grab}},
      {{"--Grab"}, {TCommand::Grab}},
      {{"--title", "T"}, {TCommand::ShowWindow, "T"}},
      {{"/title", "Contenu du rapport", "/start", "Informations"},
       {TCommand::ShowWindow, "Contenu du rapport", "Informations"}},
      {{"--start", "S", "--grab"}, {TCommand::Grab, {}, "S"}},
      {{"--grab", "--out", "report.txt"}, {TCommand::Grab, {}, {}, "report.txt"}},
      {{"--out", "report.txt", "--grab"}, {TCommand::Grab, {}, {}, "report.txt"}},
      {{"--grab", "--out=report.txt"}, {TCommand::Grab, {}, {}, "report.txt"}},
      {{"/grab", "/out:C:\\reports\\r.txt"}, {TCommand::Grab, {}, {}, "C:\\reports\\r.txt"}},
      {{"/grab", "/OUT", "C:\\r.txt"}, {TCommand::Grab, {}, {}, "C:\\r.txt"}},
      // A path that begins with a slash, as a Unix-like shell under Wine gives it.
      {{"--grab", "--out", "/tmp/r.txt"}, {TCommand::Grab, {}, {}, "/tmp/r.txt"}},
      {{"--title=a=b"}, {TCommand::ShowWindow, "a=b"}},
      {{"--title", "-x"}, {TCommand::ShowWindow, "-x"}},
      {{"--title=--grab"}, {TCommand::ShowWindow, "--grab"}},
      {{"--title", " "}, {TCommand::ShowWindow, " "}},
      {{"--title", "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE5\xA0\xB1\xE5\x91\x8A"},
       {TCommand::ShowWindow, "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xE5\xA0\xB1\xE5\x91\x8A"}},
      {{"--title", long_title}, {TCommand::ShowWindow, long_title}},
      {{"--title", emoji_title}, {TCommand::ShowWindow, emoji_title}},
      {{"--help"}, {TCommand::Help}},
      {{"/help"}, {TCommand::Help}},
      {{"/?"}, {TCommand::Help}},
      {{"-?"}, {TCommand::Help}},
      {{"-h"}, {TCommand::Help}},
      {{"--HELP"}, {TCommand::Help}},
      // Help wins over everything, errors included.
      {{"--grab", "--bogus", "/?"}, {TCommand::Help}},
      {{"--title", "--help"}, {TCommand::Help}},
  };
  for (const Case& c : cases) {
    const TParsedCommandLine parsed = ParseCommandLine(c.args);
    const std::string what = testing::PrintToString(c.args).substr(0, 200);
    ASSERT_TRUE(parsed.Ok()) << what << ": " << parsed.Error;
    EXPECT_EQ(parsed.Line.Command, c.parsed.command) << what;
    EXPECT_EQ(parsed.Line.Title, c.parsed.title) << what;
    EXPECT_EQ(parsed.Line.Start, c.parsed.start) << what;
    EXPECT_EQ(parsed.Line.Out, c.parsed.out) << what;
  }
}

TEST(ParseCommandLine, RefusesEveryWrongCommandLineWithOneSentence) {
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "Unknown option \"--bogus\"."},
      {{"--bogus=1"}, "Unknown option \"--bogus\"."},
      {{"/x"}, "Unknown option \"/x\"."},
      {{"-grab"}, "Unknown option \"-grab\"."},
      {{"--"}, "Unknown option \"--\"."},
      {{"grab"},
       "Unexpected argument \"grab\": a text goes after --title or --start, a file name after "
       "--out."},
      {{"--grab", "report.txt"},
       "Unexpected argument \"report.txt\": a text goes after --title or --start, a file name "
       "after --out."},
      {{"--title"}, "--title needs a TEXT after it."},
      {{"--title", "--grab"}, "--title needs a TEXT after it."},
      {{"/start", "/out:x"}, "/start needs a TEXT after it."},
      {{"--grab", "--out"}, "--out needs a FILE after it."},
      {{"--grab", "--grab"}, "--grab is given twice."},
      {{"--grab", "/GRAB"}, "/GRAB is given twice."},
      {{"--title", "a", "/title", "a"}, "/title is given twice."},
      {{"--grab", "--out", "a", "--out=b"}, "--out is given twice."},
      {{"--grab=yes"}, "--grab takes no value."},
      {{"/grab:"}, "/grab takes no value."},
      {{"--title", ""}, "The --title text is empty: an empty text matches no window."},
      {{"--title="}, "The --title text is empty: an empty text matches no window."},
      {{"/start:"}, "The /start text is empty: an empty text matches no report."},
      {{"--grab", "--out", ""}, "--out needs a file name."},
      {{"--out", "report.txt"}, "--out writes what --grab reads: add --grab."},
      {{"--title", std::string(kMaxTitleTextUnits + 1, 'T')},
       "The --title text is 1024 characters long: window titles are read up to 1023 characters, "
       "so it can never match."},
      {{"--title", std::string(4 << 20, 'T')},
       "The --title text is 4194304 characters long: window titles are read up to 1023 "
       "characters, so it can never match."},
      {{"--start", std::string(4 << 20, 'S')},
       "The --start text is 4194304 characters long: longer than any command line Windows passes "
       "(32767)."},
      {{"--grab", "--out", std::string(40000, 'f')},
       "The --out file name is 40000 characters long: no path on Windows is longer than 32767."},
      // A long unknown argument is quoted by its beginning, not cut inside a character.
      {{std::string(39, 'x') + "\xD0\x96" + std::string(1 << 20, 'x')},
       "Unexpected argument \"" + std::string(39, 'x') +
           "...\": a text goes after --title or --start, a file name after --out."},
  };
  for (const Case& c : cases) {
    const TParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.Error, c.error) << testing::PrintToString(c.args).substr(0, 200);
  }
}

// The usage text as shown to the user; the README shows the same text.
TEST(UsageText, NamesEveryOptionAndEveryExitCode) {
  const std::string usage = UsageText();
  for (const TOptionRow& row : kOptions)
    EXPECT_NE(usage.find(std::string("  --") + row.Name), std::string::npos) << row.Name;
  for (const TExitCodeRow& row : kExitCodes)
    EXPECT_NE(usage.find("\n  " + std::to_string(static_cast<int>(row.Code)) + "  "),
              std::string::npos);
  std::istringstream lines(usage);
  for (std::string line; std::getline(lines, line);)
    EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(static_cast<int>(kExitCodes[0].Code), 0);
}

TEST(UsageText, IsTheOneTheReadmeShows) {
  std::ifstream file(VESTREL_README, std::ios::binary);
  ASSERT_TRUE(file) << VESTREL_README;
  std::ostringstream readme;
  readme << file.rdbuf();
  // An indented block of the README: every line of the usage, four spaces in.
  std::string block;
  std::istringstream lines(UsageText());
  for (std::string line; std::getline(lines, line);)
    block += line.empty() ? "\n" : "    " + line + "\n";
  EXPECT_NE(readme.str().find(block), std::string::npos) << "README.md should show the usage as:\n"
                                                         << block;
}

// The restart as administrator joins each text to its option: a text that looks like an option
// stays a text.
TEST(CommandLine, ATextJoinedToItsOptionIsTakenAsItIs) {
  const TParsedCommandLine parsed = ParseCommandLine({"--title=--help", "--start=/?"});
  ASSERT_TRUE(parsed.Ok()) << parsed.Error;
  EXPECT_EQ(parsed.Line.Command, TCommand::ShowWindow);
  EXPECT_EQ(parsed.Line.Title, "--help");
  EXPECT_EQ(parsed.Line.Start, "/?");
}

}  // namespace
}  // namespace vestrel
