#include "cli/system_cli_host.h"

#include "cli/remembered_texts.h"
#include "platform/console.h"
#include "platform/file_writer.h"

namespace vestrel {

bool TSystemCliHost::WriteOutput(const std::string& text, std::string& reason) {
  return WriteStandardStream(TStandardStream::Output, text, reason);
}

void TSystemCliHost::WriteError(const std::string& text) {
  std::string ignored;  // nowhere left to say it
  WriteStandardStream(TStandardStream::Error, text, ignored);
}

bool TSystemCliHost::WriteFile(const std::string& path, const std::string& bytes,
                               std::string& reason) {
  const TWriteOutcome outcome = WriteFileWhole(path, bytes);
  if (!outcome.Written) reason = "Cannot write " + QuotedArgument(path, 120) + ": " + outcome.Error;
  return outcome.Written;
}

bool TSystemCliHost::CancelRequested() {
  return ConsoleCancelRequested();
}

TRememberedTexts TSystemCliHost::RememberedTexts() {
  return RememberedSearchTexts();
}

bool TSystemCliHost::StartWindow(std::string& reason) {
  return StartProgramBeside(kWindowProgramFile, reason);
}

}  // namespace vestrel
