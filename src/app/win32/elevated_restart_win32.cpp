#include "app/win32/elevated_restart_win32.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/unicode_text.h"
#include "platform/win32/system_error_text.h"

namespace vestrel {

namespace {

// The longest path the system knows, in UTF-16 units.
constexpr DWORD kLongestPath = 32768;

std::wstring ProgramPath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) return std::wstring(path.data(), length);
    if (path.size() >= kLongestPath) return {};
    path.resize(kLongestPath);
  }
}

struct TWindowSearch {
  DWORD Process;
  const wchar_t* Class;
  bool Found = false;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM param) {
  auto& search = *reinterpret_cast<TWindowSearch*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  wchar_t name[64] = {};
  if (process == search.Process && IsWindowVisible(window) && GetClassNameW(window, name, 64) > 0 &&
      lstrcmpW(name, search.Class) == 0) {
    search.Found = true;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

TRestartResult RestartElevated(HWND owner, const wchar_t* window_class, const std::string& title,
                               const std::string& start) {
  const std::wstring program = ProgramPath();
  if (program.empty()) return {TRestartOutcome::Failed, SystemErrorText(GetLastError())};
  const std::u16string parameters = Utf8ToUtf16(RestartArguments(title, start));

  SHELLEXECUTEINFOW execute = {};
  execute.cbSize = sizeof execute;
  execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  execute.hwnd = owner;
  execute.lpVerb = L"runas";
  execute.lpFile = program.c_str();
  execute.lpParameters = reinterpret_cast<const wchar_t*>(parameters.c_str());
  execute.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&execute)) {
    const DWORD error = GetLastError();
    // The user said no to the system's prompt: as if nothing had been clicked.
    if (error == ERROR_CANCELLED) return {TRestartOutcome::Declined, {}};
    return {TRestartOutcome::Failed, SystemErrorText(error)};
  }
  if (!execute.hProcess) return {TRestartOutcome::Started, {}};

  // Until the new program shows its main window, or ends, or the time runs out (it runs, only
  // slowly: this one closes all the same).
  TRestartResult result{TRestartOutcome::Started, {}};
  TWindowSearch search{GetProcessId(execute.hProcess), window_class};
  const DWORD begun = GetTickCount();
  while (GetTickCount() - begun < kRestartWaitMs) {
    if (WaitForSingleObject(execute.hProcess, 50) == WAIT_OBJECT_0) {
      DWORD code = 0;
      GetExitCodeProcess(execute.hProcess, &code);
      result = {TRestartOutcome::Failed,
                "it ended at once (exit code " + std::to_string(code) + ")."};
      break;
    }
    EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    if (search.Found) break;
  }
  CloseHandle(execute.hProcess);
  return result;
}

}  // namespace vestrel
