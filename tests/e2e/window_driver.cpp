#include "window_driver.h"

#include <cstdio>

namespace vestrel {

namespace {

constexpr UINT kMessageTimeoutMs = 20000;

std::string Quote(const std::string& argument) {
  return "\"" + argument + "\"";
}

bool Send(HWND window, UINT message, WPARAM wparam, LPARAM lparam, DWORD_PTR& result) {
  return SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                             &result) != 0;
}

struct ProcessWindows {
  DWORD process_id;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectProcessWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<ProcessWindows*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.process_id && IsWindowVisible(window)) search.found.push_back(window);
  return TRUE;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
  return TRUE;
}

}  // namespace

std::string WindowsPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

TChildProcess::TChildProcess(const std::string& program,
                             const std::vector<std::string>& arguments) {
  std::string command = Quote(WindowsPath(program));
  for (const std::string& argument : arguments)
    command += " " + Quote(argument);
  // In Unicode: the arguments are UTF-8 and may hold any script.
  std::wstring wide(command.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<size_t>(length) : 1);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, &wide[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &info_)) {
    std::printf("cannot start %s (error %lu)\n", command.c_str(),
                static_cast<unsigned long>(GetLastError()));
    info_ = {};
    return;
  }
  CloseHandle(info_.hThread);
  info_.hThread = nullptr;
}

TChildProcess::~TChildProcess() {
  if (!info_.hProcess) return;
  if (!HasEnded()) {
    for (HWND window : TopLevelWindows())
      PostMessageA(window, WM_CLOSE, 0, 0);
    if (!HasEnded(5000)) TerminateProcess(info_.hProcess, 1);
    HasEnded(5000);
  }
  CloseHandle(info_.hProcess);
}

std::vector<HWND> TChildProcess::TopLevelWindows() {
  ProcessWindows search{info_.dwProcessId, {}};
  if (info_.hProcess) EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND TChildProcess::WaitForWindow(const char* class_name, const std::string& title,
                                  DWORD timeout_ms) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows()) {
          if ((!class_name || ClassName(window) == class_name) && Text(window) == title) {
            found = window;
            return true;
          }
        }
        return HasEnded();
      },
      timeout_ms);
  return found;
}

bool TChildProcess::HasEnded(DWORD wait_ms) {
  return info_.hProcess && WaitForSingleObject(info_.hProcess, wait_ms) == WAIT_OBJECT_0;
}

DWORD TChildProcess::ExitCode() {
  DWORD code = STILL_ACTIVE;
  if (info_.hProcess) GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

std::string ClassName(HWND window) {
  char name[256];
  const int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::string Text(HWND window) {
  DWORD_PTR length = 0;
  if (!Send(window, WM_GETTEXTLENGTH, 0, 0, length) || length == 0) return {};
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), copied)) return {};
  // The count is the window's word: never trust it past the buffer.
  text.resize(copied < length ? copied : length);
  return text;
}

std::u16string UnicodeText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs,
                           &length) ||
      length == 0)
    return {};
  std::u16string text(length + 1, u'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
    return {};
  text.resize(copied < length ? copied : length);
  return text;
}

bool SetText(HWND window, const std::string& text) {
  DWORD_PTR result = 0;
  return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), result) && result;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&windows));
  return windows;
}

HWND FindDescendant(HWND parent, const char* class_name, const char* text) {
  for (HWND window : Descendants(parent)) {
    if (ClassName(window) == class_name && (!text || Text(window) == text)) return window;
  }
  return nullptr;
}

std::vector<HWND> Children(HWND parent, const char* class_name) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassName(child) == class_name) children.push_back(child);
  }
  return children;
}

bool Click(HWND button) {
  DWORD_PTR result = 0;
  return Send(button, BM_CLICK, 0, 0, result);
}

bool ClickAt(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
  return PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, middle) &&
         PostMessageA(control, WM_LBUTTONUP, 0, middle);
}

RECT RectIn(HWND window, HWND reference) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

namespace {

INPUT KeyInput(WORD virtual_key, WORD scan, DWORD flags) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.wScan = scan;
  input.ki.dwFlags = flags;
  return input;
}

bool BringToFront(HWND window) {
  HWND top = GetAncestor(window, GA_ROOT);
  if (GetForegroundWindow() != top) SetForegroundWindow(top);
  return WaitUntil([&] { return GetForegroundWindow() == top; }, 5000);
}

bool SendKeys(std::vector<INPUT> inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Sleep(100);  // let the window's thread take the keys
  return sent == inputs.size();
}

}  // namespace

bool PressAltKey(HWND window, char letter) {
  const WORD key = static_cast<WORD>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  return BringToFront(window) &&
         SendKeys({KeyInput(VK_MENU, 0, 0), KeyInput(key, 0, 0), KeyInput(key, 0, KEYEVENTF_KEYUP),
                   KeyInput(VK_MENU, 0, KEYEVENTF_KEYUP)});
}

bool PressCtrlKey(HWND window, char letter) {
  const WORD key = static_cast<WORD>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  return BringToFront(window) &&
         SendKeys({KeyInput(VK_CONTROL, 0, 0), KeyInput(key, 0, 0),
                   KeyInput(key, 0, KEYEVENTF_KEYUP), KeyInput(VK_CONTROL, 0, KEYEVENTF_KEYUP)});
}

bool DoubleClickAt(HWND control, DWORD gap_ms) {
  if (!BringToFront(control)) return false;
  RECT rect;
  GetWindowRect(control, &rect);
  if (!SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2)) return false;
  const auto button = [](DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
  };
  INPUT click[] = {button(MOUSEEVENTF_LEFTDOWN), button(MOUSEEVENTF_LEFTUP)};
  if (SendInput(2, click, sizeof(INPUT)) != 2) return false;
  Sleep(gap_ms);
  return SendInput(2, click, sizeof(INPUT)) == 2;
}

bool PressKey(HWND window, WORD virtual_key) {
  return BringToFront(window) &&
         SendKeys({KeyInput(virtual_key, 0, 0), KeyInput(virtual_key, 0, KEYEVENTF_KEYUP)});
}

bool TypeUnicode(HWND window, const std::u16string& text) {
  std::vector<INPUT> inputs;
  for (char16_t unit : text) {
    inputs.push_back(KeyInput(0, unit, KEYEVENTF_UNICODE));
    inputs.push_back(KeyInput(0, unit, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP));
  }
  return BringToFront(window) && SendKeys(inputs);
}

HWND FocusedWindow(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

HWND PressTab(HWND window) {
  HWND before = FocusedWindow(window);
  if (!before) return nullptr;
  PostMessageA(before, WM_KEYDOWN, VK_TAB, 0x000F0001);
  PostMessageA(before, WM_KEYUP, VK_TAB, 0xC00F0001);
  HWND after = before;
  WaitUntil([&] { return (after = FocusedWindow(window)) != before; }, 5000);
  return after;
}

}  // namespace vestrel
