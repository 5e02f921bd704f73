// Driving another process's windows from a test, as a user would through the window system:
// starting programs, finding windows by class and text, clicking, reading and writing texts.
// Every message to another process is sent with a time-out, so a hung program fails the test
// instead of hanging it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vestrel {

constexpr DWORD kDriverTimeoutMs = 30000;

// Wine runs programs from Unix paths, CreateProcess needs a Windows one: the Unix root is Z:.
std::string WindowsPath(std::string path);

// A program started by the test; closed (and, if need be, ended by force) when this goes.
class TChildProcess {
 public:
  TChildProcess(const std::string& program, const std::vector<std::string>& arguments);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return info_.hProcess != nullptr; }
  DWORD Id() const { return info_.dwProcessId; }
  // Polls every 50 ms for a visible top-level window of this process with the class (if
  // given) and the title.
  HWND WaitForWindow(const char* class_name, const std::string& title,
                     DWORD timeout_ms = kDriverTimeoutMs);
  bool HasEnded(DWORD wait_ms = 0);
  DWORD ExitCode();
  // The visible top-level windows of this process.
  std::vector<HWND> TopLevelWindows();

 private:
  PROCESS_INFORMATION info_ = {};
};

std::string ClassName(HWND window);
// The text, read by message with a time-out; empty when the window does not answer.
std::string Text(HWND window);
// The same in UTF-16, the window's own units.
std::u16string UnicodeText(HWND window);
bool SetText(HWND window, const std::string& text);
// The descendants of parent, depth first in the window system's order.
std::vector<HWND> Descendants(HWND parent);
// The first descendant of the class whose text is text (any text when text is nullptr).
HWND FindDescendant(HWND parent, const char* class_name, const char* text = nullptr);
// The direct children of parent of the class, in order.
std::vector<HWND> Children(HWND parent, const char* class_name);

// A click on a button, as BM_CLICK; returns once the click's command has run.
bool Click(HWND button);
// A left click in the middle of a control that is not a button (a link label).
bool ClickAt(HWND control);

// window's outer rectangle in the client coordinates of reference.
RECT RectIn(HWND window, HWND reference);

// The window that has the keyboard focus in window's thread.
HWND FocusedWindow(HWND window);
// Presses Tab in the focused control of window's thread; returns the new focus.
HWND PressTab(HWND window);

// Keyboard input as a user gives it (SendInput), to window's thread once window is in front.
// Each returns false when the window could not be brought to the front or the input was refused.
// Alt with a letter (an access key).
bool PressAltKey(HWND window, char letter);
// One key down and up (Enter, Tab...).
bool PressKey(HWND window, WORD virtual_key);
// Ctrl with a letter (Ctrl+Z...).
bool PressCtrlKey(HWND window, char letter);
// A double click with the left button in the middle of control: the mouse moved there, two
// clicks gap_ms apart (within the system's double-click time).
bool DoubleClickAt(HWND control, DWORD gap_ms);
// Characters typed as Unicode input (KEYEVENTF_UNICODE), surrogate pairs as two units.
bool TypeUnicode(HWND window, const std::u16string& text);

// Polls condition every 50 ms until it holds or the time runs out.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeout_ms = kDriverTimeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start >= timeout_ms) return false;
    Sleep(50);
  }
}

}  // namespace vestrel
