// vestrel.exe: the application's start, its main window and the message loop.
#include <windows.h>

#include <commctrl.h>

#include "app/win32/main_window.h"
#include "cli/cli_run.h"
#include "cli/command_line.h"
#include "cli/system_cli_host.h"
#include "platform/console.h"
#include "platform/unicode_text.h"

namespace vestrel {
namespace {

// The Unicode forms throughout: the ANSI ones would turn every typed character outside the
// system's code page (another script, an emoji) into "?" on its way to the edits.
int RunMessageLoop(TMainWindow& main_window) {
  MSG message;
  HWND focus = nullptr;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (!main_window.TranslateDialogKeys(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    HWND now = GetFocus();
    if (now != focus) {
      focus = now;
      main_window.FocusChanged(focus);
    }
  }
  return static_cast<int>(message.wParam);
}

int RunWindow(HINSTANCE instance, int show, const TCommandLine& command_line) {
  // Visual styles for the standard controls come with the manifest's common controls.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  TMainWindow main_window(instance);
  if (!main_window.Create()) return 1;
  // The texts given on the command line replace what the search edits start with.
  main_window.ShowCommandLineTexts(command_line.Title, command_line.Start);
  main_window.Show(show);
  return RunMessageLoop(main_window);
}

// --grab, --help or a wrong command line given to the window program itself (from a shortcut,
// or typed where vestrel.com is missing): answered in the console it was started from, if any,
// without a window. Help and a wrong command line with no console to show them in get a message
// box; a grab with none still writes its FILE and gives its exit code.
int RunWithoutWindow(const std::vector<std::string>& arguments, const TParsedCommandLine& parsed) {
  if (!UseParentConsole() && parsed.Line.Command != TCommand::Grab) {
    const std::string text = parsed.Ok() ? UsageText() : parsed.Error + "\n\n" + UsageText();
    MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(Utf8ToUtf16(text).c_str()), L"Vestrel",
                parsed.Ok() ? MB_ICONINFORMATION : MB_ICONWARNING);
    return static_cast<int>(parsed.Ok() ? TExitCode::Whole : TExitCode::UsageError);
  }
  CatchConsoleCancel();
  TSystemCliHost host;
  return static_cast<int>(RunCommandLine(arguments, SystemWindows(), host));
}

int Run(HINSTANCE instance, int show) {
  const std::vector<std::string> arguments = CommandLineArguments();
  const TParsedCommandLine parsed = ParseCommandLine(arguments);
  if (parsed.Ok() && parsed.Line.Command == TCommand::ShowWindow)
    return RunWindow(instance, show, parsed.Line);
  return RunWithoutWindow(arguments, parsed);
}

}  // namespace
}  // namespace vestrel

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return vestrel::Run(instance, show);
}
