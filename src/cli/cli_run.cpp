#include "cli/cli_run.h"

#include <algorithm>

#include "app/capture_view.h"
#include "cli/headless_grab.h"

namespace vestrel {

TSearchTexts ChooseSearchTexts(const TCommandLine& line, const TRememberedTexts& remembered) {
  return {line.Title.value_or(remembered.Title.value_or(kDefaultReportTitle)),
          line.Start.value_or(remembered.Start.value_or(kDefaultReportStart))};
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

namespace {

// One line, whatever the texts quoted in it hold (a search text may hold a line break).
void WriteErrorLine(TCliHost& host, std::string line) {
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  host.WriteError(line + "\r\n");
}

TExitCode Grab(const TCommandLine& line, TWindowSystem& windows, TCliHost& host,
               const THarvestLimits& limits) {
  const TRememberedTexts remembered = host.RememberedTexts();
  if (!remembered.Notice.empty()) WriteErrorLine(host, remembered.Notice);
  const TSearchTexts texts = ChooseSearchTexts(line, remembered);
  TGrabOutcome outcome = GrabReport(windows, texts.Title, texts.Start, limits,
                                    [&host] { return host.CancelRequested(); });
  for (const std::string& notice : outcome.Notices)
    WriteErrorLine(host, notice);
  if (outcome.Code == TExitCode::NoReportWindow) return outcome.Code;

  std::string reason;
  bool written = false;
  if (line.Out) {
    outcome.Text.insert(0, kUtf8ByteOrderMark);
    written = host.WriteFile(*line.Out, outcome.Text, reason);
  } else {
    written = host.WriteOutput(outcome.Text, reason);
  }
  if (written) return outcome.Code;
  WriteErrorLine(host, reason);
  return TExitCode::WriteFailed;
}

}  // namespace

TExitCode RunCommandLine(const std::vector<std::string>& arguments, TWindowSystem& windows,
                         TCliHost& host, const THarvestLimits& limits) {
  const TParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.Ok()) {
    host.WriteError(WithCrLf(parsed.Error + "\n\n" + UsageText()));
    return TExitCode::UsageError;
  }
  switch (parsed.Line.Command) {
    case TCommand::Help: {
      std::string reason;
      if (host.WriteOutput(WithCrLf(UsageText()), reason)) return TExitCode::Whole;
      WriteErrorLine(host, reason);
      return TExitCode::WriteFailed;
    }
    case TCommand::ShowWindow: {
      std::string reason;
      if (host.StartWindow(reason)) return TExitCode::Whole;
      WriteErrorLine(host, reason);
      return TExitCode::WindowNotStarted;
    }
    case TCommand::Grab:
      break;
  }
  return Grab(parsed.Line, windows, host, limits);
}

}  // namespace vestrel
