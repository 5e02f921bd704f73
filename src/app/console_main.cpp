// vestrel.com: Vestrel from a command line. A console program, so that a command prompt, a batch
// file or PowerShell waits for its end, shows its messages and sees its exit code; typing
// "vestrel" finds it before vestrel.exe. --grab, --help and a wrong command line are answered
// here; anything else starts the window program vestrel.exe beside it, which this does not wait
// for.
#include "cli/cli_run.h"
#include "cli/system_cli_host.h"
#include "platform/console.h"
#include "platform/window_system.h"

int main() {
  using namespace vestrel;
  CatchConsoleCancel();
  TSystemCliHost host;
  return static_cast<int>(RunCommandLine(CommandLineArguments(), SystemWindows(), host));
}
