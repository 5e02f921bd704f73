// vestrel.exe: the application's start, its main window and the message loop.
#include <windows.h>

#include <commctrl.h>

#include "app/win32/main_window.h"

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

int Run(HINSTANCE instance, int show) {
  // Visual styles for the standard controls come with the manifest's common controls.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  TMainWindow main_window(instance);
  if (!main_window.Create()) return 1;
  main_window.Show(show);
  return RunMessageLoop(main_window);
}

}  // namespace
}  // namespace vestrel

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  return vestrel::Run(instance, show);
}
