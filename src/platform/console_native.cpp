// The console natively: the standard streams through the C library; no command line of its
// own (natively only tests run), and no Windows program to start.
#include <atomic>
#include <csignal>
#include <cstdio>

#include "platform/console.h"

namespace vestrel {

namespace {

std::atomic<bool> g_cancel_requested{false};

extern "C" void OnInterrupt(int) {
  g_cancel_requested = true;
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
  return {};
}

bool WriteStandardStream(TStandardStream stream, const std::string& text, std::string& reason) {
  std::FILE* file = stream == TStandardStream::Output ? stdout : stderr;
  if (std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0)
    return true;
  reason = stream == TStandardStream::Output ? "Standard output could not be written."
                                             : "Standard error could not be written.";
  return false;
}

bool UseParentConsole() {
  return true;
}

void CatchConsoleCancel() {
  std::signal(SIGINT, OnInterrupt);
}

bool ConsoleCancelRequested() {
  return g_cancel_requested;
}

bool StartProgramBeside(const std::string& file_name, std::string& reason) {
  reason = "Cannot start " + file_name + ": Windows programs run only on Windows.";
  return false;
}

}  // namespace vestrel
