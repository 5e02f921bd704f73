// Runs of the command line against a simulated report dialog and a host that records what would
// go to the standard streams and the file: the exit code of every outcome and what is written.
#include "cli/cli_run.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/simulated_report.h"
#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

using Args = std::vector<std::string>;
using Lines = std::vector<std::string>;

struct RecordingHost final : TCliHost {
  std::string Output;
  std::string Error;
  std::map<std::string, std::string> Files;
  bool OutputFails = false;
  bool FileFails = false;
  bool WindowStarts = true;
  int WindowsStarted = 0;
  int CancelAfterAsks = -1;  // the answer turns true after this many asks; -1: never
  int Asks = 0;
  TRememberedTexts Remembered;

  bool WriteOutput(const std::string& text, std::string& reason) override {
    if (OutputFails) {
      reason = "The pipe has been ended.";
      return false;
    }
    Output += text;
    return true;
  }
  void WriteError(const std::string& text) override { Error += text; }
  bool WriteFile(const std::string& path, const std::string& bytes, std::string& reason) override {
    if (FileFails) {
      reason = "Cannot write \"" + path + "\": Access is denied.";
      return false;
    }
    Files[path] = bytes;
    return true;
  }
  bool CancelRequested() override { return CancelAfterAsks >= 0 && Asks++ >= CancelAfterAsks; }
  TRememberedTexts RememberedTexts() override { return Remembered; }
  bool StartWindow(std::string& reason) override {
    ++WindowsStarted;
    if (!WindowStarts) reason = "Cannot start vestrel.exe: The system cannot find the file.";
    return WindowStarts;
  }
};

Lines ThreePages() {
  return {"Exception Information\r\nCode: 0xC0000005", "Frame 1\nFrame 2", "Module list\rend"};
}

constexpr char kThreePagesText[] =
    "Exception Information\r\nCode: 0xC0000005\r\nFrame 1\r\nFrame 2\r\nModule list\r\nend\r\n";

struct CliRun : ::testing::Test {
  TSimulatedWindowSystem windows;
  RecordingHost host;
  std::shared_ptr<TSimulatedReport> report;

  TExitCode Run(const Args& args, const THarvestLimits& limits = {}) {
    return RunCommandLine(args, windows, host, limits);
  }
};

TEST_F(CliRun, GrabWritesTheWholeReportToStandardOutputAsItIs) {
  report = AddReportDialog(windows, ThreePages());
  EXPECT_EQ(Run({"--grab"}), TExitCode::Whole);
  EXPECT_EQ(host.Output, kThreePagesText);
  EXPECT_EQ(host.Error, "");
  EXPECT_TRUE(host.Files.empty());
  EXPECT_EQ(host.WindowsStarted, 0);
}

TEST_F(CliRun, GrabWithOutWritesTheFileWithAByteOrderMarkAndNothingToStandardOutput) {
  report = AddReportDialog(windows, ThreePages());
  EXPECT_EQ(Run({"/grab", "/out:C:\\r.txt"}), TExitCode::Whole);
  EXPECT_EQ(host.Files["C:\\r.txt"], std::string("\xEF\xBB\xBF") + kThreePagesText);
  EXPECT_EQ(host.Output, "");
  EXPECT_EQ(host.Error, "");
}

TEST_F(CliRun, EveryPartialEndWritesThePagesReadAndSaysWhyInOneLine) {
  struct Case {
    const char* what;
    size_t close_at_page;
    size_t hang_at_page;
    THarvestLimits limits;
    int cancel_after_asks;
    std::string text;
    std::string error;
  } cases[] = {
      {"closes at page 2",
       2,
       0,
       {},
       -1,
       "Exception Information\r\nCode: 0xC0000005\r\nFrame 1\r\nFrame 2\r\n",
       "The report window closed after 2 pages.\r\n"},
      {"stops answering",
       0,
       2,
       {},
       -1,
       "Exception Information\r\nCode: 0xC0000005\r\nFrame 1\r\nFrame 2\r\n",
       "The report window did not answer after 2 pages.\r\n"},
      {"page limit",
       0,
       0,
       {1, int64_t{1} << 20},
       -1,
       "Exception Information\r\nCode: 0xC0000005\r\n",
       "Cut after 1 page: Grab reads at most 1 pages, 1 MiB.\r\n"},
      // Ctrl+C after the first page's three messages: the page read is kept.
      {"cancelled",
       0,
       0,
       {},
       3,
       "Exception Information\r\nCode: 0xC0000005\r\n",
       "Grab cancelled after 1 page: the text ends there.\r\n"},
      {"cancelled at once",
       0,
       0,
       {},
       0,
       "",
       "Grab cancelled after 0 pages: the text ends there.\r\n"},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem case_windows;
    RecordingHost case_host;
    case_host.CancelAfterAsks = c.cancel_after_asks;
    auto dialog =
        AddReportDialog(case_windows, ThreePages(), "Error Report Contents", c.close_at_page);
    dialog->HangAtPage = c.hang_at_page;
    EXPECT_EQ(RunCommandLine({"--grab", "--out", "r.txt"}, case_windows, case_host, c.limits),
              TExitCode::Partial)
        << c.what;
    EXPECT_EQ(case_host.Files["r.txt"], "\xEF\xBB\xBF" + c.text) << c.what;
    EXPECT_EQ(case_host.Error, c.error) << c.what;
  }
}

TEST_F(CliRun, NoReportWindowWritesNothingAndSaysWhatIsMissing) {
  struct Case {
    const char* what;
    Lines pages;
    Args args;
    std::string error;
  } cases[] = {
      {"no window",
       {},
       {"--grab", "--out", "r.txt"},
       "No window title begins with \"Error Report Contents\" (case counts).\r\n"},
      // A line break in a search text does not break the notice's one line.
      {"title of two lines",
       ThreePages(),
       {"--grab", "--title", "Contenu\r\ndu rapport"},
       "No window title begins with \"Contenu  du rapport\" (case counts).\r\n"},
      {"other title",
       ThreePages(),
       {"--grab", "--title", "Contenu", "--out", "r.txt"},
       "No window title begins with \"Contenu\" (case counts).\r\n"},
      {"not at its top",
       {"Frame 1", "Frame 2"},
       {"--grab"},
       "Found \"Error Report Contents\", but none of its texts begins with \"Exception "
       "Information\": scroll the report to its top, check the case.\r\n"},
  };
  for (const Case& c : cases) {
    TSimulatedWindowSystem case_windows;
    RecordingHost case_host;
    std::shared_ptr<TSimulatedReport> dialog;
    if (!c.pages.empty()) dialog = AddReportDialog(case_windows, c.pages);
    EXPECT_EQ(RunCommandLine(c.args, case_windows, case_host), TExitCode::NoReportWindow) << c.what;
    EXPECT_TRUE(case_host.Files.empty()) << c.what;
    EXPECT_EQ(case_host.Output, "") << c.what;
    EXPECT_EQ(case_host.Error, c.error) << c.what;
  }
}

TEST_F(CliRun, AWriteThatFailsGivesItsReasonAndExitCode4) {
  report = AddReportDialog(windows, ThreePages());
  host.FileFails = true;
  EXPECT_EQ(Run({"--grab", "--out", "C:\\locked.txt"}), TExitCode::WriteFailed);
  EXPECT_EQ(host.Error, "Cannot write \"C:\\locked.txt\": Access is denied.\r\n");

  // Standard output closed (a pipe whose reader went away): the same.
  TSimulatedWindowSystem other_windows;
  auto other_report = AddReportDialog(other_windows, ThreePages());
  RecordingHost closed;
  closed.OutputFails = true;
  EXPECT_EQ(RunCommandLine({"--grab"}, other_windows, closed), TExitCode::WriteFailed);
  EXPECT_EQ(closed.Error, "The pipe has been ended.\r\n");
}

TEST_F(CliRun, APartialTextThatCannotBeWrittenSaysBothAndGives4) {
  report = AddReportDialog(windows, ThreePages(), "Error Report Contents", 2);
  host.FileFails = true;
  EXPECT_EQ(Run({"--grab", "--out", "r.txt"}), TExitCode::WriteFailed);
  EXPECT_EQ(host.Error,
            "The report window closed after 2 pages.\r\nCannot write \"r.txt\": Access is "
            "denied.\r\n");
}

TEST_F(CliRun, AUsageErrorDoesNothingAndShowsTheSentenceAndTheUsageOnStandardError) {
  report = AddReportDialog(windows, ThreePages());
  for (const Args& args : {Args{"--bogus"}, Args{"--out", "r.txt"}, Args{"--grab", "--title"}}) {
    RecordingHost case_host;
    EXPECT_EQ(RunCommandLine(args, windows, case_host), TExitCode::UsageError);
    EXPECT_EQ(case_host.Error, WithCrLf(ParseCommandLine(args).Error + "\n\n" + UsageText()));
    EXPECT_EQ(case_host.Output, "");
    EXPECT_TRUE(case_host.Files.empty());
    EXPECT_EQ(case_host.WindowsStarted, 0);
  }
  EXPECT_EQ(report->Shown, 0u) << "the report was not paged";
}

TEST_F(CliRun, HelpGoesToStandardOutputInWindowsLines) {
  EXPECT_EQ(Run({"/?"}), TExitCode::Whole);
  EXPECT_EQ(host.Output, WithCrLf(UsageText()));
  EXPECT_EQ(host.Output.find("\n"), host.Output.find("\r\n") + 1);
  EXPECT_EQ(host.Error, "");
}

TEST_F(CliRun, WithoutGrabTheWindowIsStartedAndTheRunEnds) {
  EXPECT_EQ(Run({"--title", "Contenu"}), TExitCode::Whole);
  EXPECT_EQ(host.WindowsStarted, 1);
  host.WindowStarts = false;
  EXPECT_EQ(Run({}), TExitCode::WindowNotStarted);
  EXPECT_EQ(host.Error, "Cannot start vestrel.exe: The system cannot find the file.\r\n");
}

TEST_F(CliRun, TheCommandLinesTextsWinThenTheRememberedOnesThenTheDefaults) {
  const std::string title = "Contenu du rapport d'erreur";
  const std::string start = "Informations sur l'exception";
  report = AddReportDialog(windows, {start + "\r\nCode"}, title);
  EXPECT_EQ(Run({"--grab"}), TExitCode::NoReportWindow);

  host.Remembered = {title, start};
  host.Error.clear();
  EXPECT_EQ(Run({"--grab"}), TExitCode::Whole);
  EXPECT_EQ(host.Output, start + "\r\nCode\r\n");

  // What the window would say of a settings file it could not use whole goes first.
  host.Remembered = {"Error Report Contents", "Exception Information", "Could not use line 3."};
  host.Output.clear();
  EXPECT_EQ(Run({"--grab", "--title", title, "--start", start}), TExitCode::Whole);
  EXPECT_EQ(host.Output, start + "\r\nCode\r\n");
  EXPECT_EQ(host.Error, "Could not use line 3.\r\n");

  EXPECT_EQ(ChooseSearchTexts({}, {}).Title, "Error Report Contents");
  EXPECT_EQ(ChooseSearchTexts({}, {}).Start, "Exception Information");
  TCommandLine line;
  line.Start = "S";
  const TSearchTexts texts = ChooseSearchTexts(line, {std::string("T"), std::string("R")});
  EXPECT_EQ(texts.Title, "T");
  EXPECT_EQ(texts.Start, "S");
}

}  // namespace
}  // namespace vestrel
