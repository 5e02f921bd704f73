// Waits for a top-level window from inside Wine (or Windows), optionally starting its program
// first and closing the window afterwards. Used by the end-to-end tests and by `build.sh run`.
//
//   wait_window [--class NAME] [--title TEXT] [--timeout-ms N] [--close] [--launch PROGRAM ARGS...]
//
// A window matches when it is a visible top-level window whose class name and title equal the
// given texts (either may be left out) and, with --launch, when it belongs to the started
// process. The window list is polled every 50 ms until the time-out (default 30 s).
// With --close the window gets WM_CLOSE; then the helper waits, again up to the time-out, until
// the window is gone or, with --launch, until the program has ended, which must be with code 0.
// A launched program that is still running when the helper gives up is terminated.
// Exit status: 0 done, 1 time-out or failure, 2 bad usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vestrel {
namespace {

constexpr DWORD kPollMs = 50;

struct Options {
  std::string class_name;
  std::string title;
  DWORD timeout_ms = 30000;
  bool close = false;
  std::string launch_command;  // empty: wait for a window of any process
};

struct Search {
  const Options* options;
  DWORD process_id;  // 0: any process
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  if (!IsWindowVisible(window)) return TRUE;
  if (search.process_id != 0) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process_id) return TRUE;
  }
  char text[1024];
  if (!search.options->class_name.empty()) {
    int length = GetClassNameA(window, text, sizeof text);
    if (search.options->class_name != std::string(text, length > 0 ? length : 0)) return TRUE;
  }
  if (!search.options->title.empty()) {
    int length = GetWindowTextA(window, text, sizeof text);
    if (search.options->title != std::string(text, length > 0 ? length : 0)) return TRUE;
  }
  search.found = window;
  return FALSE;
}

HWND FindMatchingWindow(const Options& options, DWORD process_id) {
  Search search{&options, process_id, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Wine runs Windows programs from Unix paths too, but CreateProcess needs a Windows path:
// the root of the Unix file system is drive Z: in every Wine prefix.
std::string WindowsPath(std::string path) {
  if (path.empty() || path[0] != '/') return path;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc;
    if (option == "--class" && has_value) {
      options.class_name = argv[++i];
    } else if (option == "--title" && has_value) {
      options.title = argv[++i];
    } else if (option == "--timeout-ms" && has_value) {
      options.timeout_ms = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (option == "--close") {
      options.close = true;
    } else if (option == "--launch" && has_value) {
      options.launch_command = QuoteArgument(WindowsPath(argv[++i]));
      while (++i < argc)
        options.launch_command += " " + QuoteArgument(argv[i]);
    } else {
      return false;
    }
  }
  return !options.class_name.empty() || !options.title.empty();
}

// Polls until the window shows up, the launched process ends or the time runs out.
HWND WaitForWindow(const Options& options, HANDLE process, DWORD process_id) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND window = FindMatchingWindow(options, process_id)) return window;
    if (GetTickCount() - start >= options.timeout_ms) {
      std::printf("wait_window: no window after %lu ms\n",
                  static_cast<unsigned long>(options.timeout_ms));
      return nullptr;
    }
    if (process) {
      if (WaitForSingleObject(process, kPollMs) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process, &code);
        std::printf("wait_window: the program ended with code %lu before its window appeared\n",
                    static_cast<unsigned long>(code));
        return nullptr;
      }
    } else {
      Sleep(kPollMs);
    }
  }
}

bool WaitUntilGone(HWND window, DWORD timeout_ms) {
  const DWORD start = GetTickCount();
  while (IsWindow(window)) {
    if (GetTickCount() - start >= timeout_ms) return false;
    Sleep(kPollMs);
  }
  return true;
}

bool WaitForExit(HANDLE process, DWORD timeout_ms) {
  if (WaitForSingleObject(process, timeout_ms) != WAIT_OBJECT_0) {
    std::printf("wait_window: the program did not end after %lu ms\n",
                static_cast<unsigned long>(timeout_ms));
    return false;
  }
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  if (code != 0) {
    std::printf("wait_window: the program ended with code %lu\n", static_cast<unsigned long>(code));
    return false;
  }
  return true;
}

int Run(const Options& options) {
  PROCESS_INFORMATION process = {};
  if (!options.launch_command.empty()) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string command = options.launch_command;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
      std::printf("wait_window: cannot start %s (error %lu)\n", command.c_str(),
                  static_cast<unsigned long>(GetLastError()));
      return 1;
    }
    CloseHandle(process.hThread);
  }

  bool ok = false;
  if (HWND window = WaitForWindow(options, process.hProcess, process.dwProcessId)) {
    std::printf("wait_window: found window %p\n", static_cast<void*>(window));
    ok = true;
    if (options.close) {
      PostMessageA(window, WM_CLOSE, 0, 0);
      ok = process.hProcess ? WaitForExit(process.hProcess, options.timeout_ms)
                            : WaitUntilGone(window, options.timeout_ms);
      if (ok) std::printf("wait_window: closed\n");
    }
  }

  if (process.hProcess) {
    // Leave nothing behind on failure: a program that is still there is ended by force.
    if (!ok && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
  }
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace vestrel

int main(int argc, char** argv) {
  vestrel::Options options;
  if (!vestrel::ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: wait_window [--class NAME] [--title TEXT] [--timeout-ms N] [--close] "
                 "[--launch PROGRAM ARGS...]\n");
    return 2;
  }
  return vestrel::Run(options);
}
