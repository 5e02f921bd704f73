// The console on Windows: the arguments by the system's own splitting, the standard streams as
// the handles the program was given (or its parent's console), Ctrl+C as a request to stop.
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>

#include "platform/console.h"
#include "platform/unicode_text.h"
#include "platform/win32/system_error_text.h"

namespace vestrel {

namespace {

// What one WriteFile or WriteConsoleW call is given: a console takes a few thousand characters
// at a time best, and no call's count may overflow a DWORD.
constexpr size_t kFileChunkBytes = size_t{1} << 20;
constexpr size_t kConsoleChunkBytes = 16 * 1024;

std::atomic<bool> g_cancel_requested{false};

BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // closing: end
  g_cancel_requested = true;
  return TRUE;
}

DWORD StdHandleId(TStandardStream stream) {
  return stream == TStandardStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

const char* StreamName(TStandardStream stream) {
  return stream == TStandardStream::Output ? "standard output" : "standard error";
}

// A handle that leads somewhere: a window program started from a console may hold the values
// of console handles it was never given.
bool Usable(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// The first bytes of text from at, up to max_bytes, ending at a character's end.
size_t WholeCharacters(const std::string& text, size_t at, size_t max_bytes) {
  size_t end = std::min(text.size(), at + max_bytes);
  if (end == text.size()) return end - at;
  while (end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  return end > at ? end - at : std::min(max_bytes, text.size() - at);
}

bool WriteToConsole(HANDLE console, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const size_t bytes = WholeCharacters(text, at, kConsoleChunkBytes);
    const std::u16string units = Utf8ToUtf16(text.substr(at, bytes));
    for (size_t done = 0; done < units.size();) {
      DWORD written = 0;
      if (!WriteConsoleW(console, units.data() + done, static_cast<DWORD>(units.size() - done),
                         &written, nullptr) ||
          written == 0)
        return false;
      done += written;
    }
    at += bytes;
  }
  return true;
}

bool WriteToFile(HANDLE file, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    const DWORD bytes = static_cast<DWORD>(std::min(kFileChunkBytes, text.size() - at));
    DWORD written = 0;
    if (!WriteFile(file, text.data() + at, bytes, &written, nullptr) || written == 0) return false;
    at += written;
  }
  return true;
}

std::wstring ModuleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

// The command line after the program's name, as it was written (its quotation marks kept):
// the name ends at its closing quotation mark when it begins with one, else at a blank.
std::wstring ArgumentsAsWritten() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"')
      ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t')
      ++line;
  }
  return line;
}

std::string Narrow(const std::wstring& text) {
  return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text.data()), text.size());
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  if (!arguments) return result;
  for (int i = 1; i < count; ++i)
    result.push_back(Narrow(arguments[i]));
  LocalFree(arguments);
  return result;
}

bool WriteStandardStream(TStandardStream stream, const std::string& text, std::string& reason) {
  HANDLE handle = GetStdHandle(StdHandleId(stream));
  if (!Usable(handle)) {
    reason = std::string("There is no ") + StreamName(stream) + " to write to.";
    return false;
  }
  // A console shows Unicode characters of any script; a file or a pipe gets the bytes in binary
  // (no line end doubled, no code page).
  if (IsConsole(handle) ? WriteToConsole(handle, text) : WriteToFile(handle, text)) return true;
  reason =
      std::string("Cannot write to ") + StreamName(stream) + ": " + SystemErrorText(GetLastError());
  return false;
}

bool UseParentConsole() {
  const bool output = Usable(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool error = Usable(GetStdHandle(STD_ERROR_HANDLE));
  if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return error;
  HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) return error;
  if (!output) SetStdHandle(STD_OUTPUT_HANDLE, console);
  if (!error) SetStdHandle(STD_ERROR_HANDLE, console);
  return true;
}

void CatchConsoleCancel() {
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

bool ConsoleCancelRequested() {
  return g_cancel_requested;
}

bool StartProgramBeside(const std::string& file_name, std::string& reason) {
  std::wstring path = ModuleFileName();
  const size_t folder_end = path.find_last_of(L"\\/");
  path.erase(folder_end == std::wstring::npos ? 0 : folder_end + 1);
  const std::u16string name = Utf8ToUtf16(file_name);
  path.append(name.begin(), name.end());
  std::wstring command_line = L"\"" + path + L"\"" + ArgumentsAsWritten();
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(path.c_str(), &command_line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    reason = "Cannot start \"" + Narrow(path) + "\": " + SystemErrorText(GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace vestrel
