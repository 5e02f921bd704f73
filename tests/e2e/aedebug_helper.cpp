// Stands in for the system's post-mortem debugger in the fault test. The system starts it for
// a process whose fault no one handled, with that process's id and an event to set when the
// fault may go on:
//
//   aedebug_helper --marker FILE --wait-ms N PROCESS_ID EVENT
//
// It appends "PROCESS_ID IMAGE_PATH" as one line to FILE (the helper does not see the test's
// environment, so the path comes on the command line), waits N milliseconds, during which the
// faulting process's other threads go on, and then sets the event. It does not attach to the
// process. Exit status: 0 done, 2 bad usage.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  std::string marker;
  DWORD wait_ms = 0;
  int positional = 0;
  unsigned long long numbers[2] = {0, 0};
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--marker" && i + 1 < argc) {
      marker = argv[++i];
    } else if (option == "--wait-ms" && i + 1 < argc) {
      wait_ms = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
    } else if (positional < 2) {
      numbers[positional++] = std::strtoull(argv[i], nullptr, 10);
    } else {
      positional = 3;
    }
  }
  if (marker.empty() || positional != 2) {
    std::fprintf(stderr, "usage: aedebug_helper --marker FILE --wait-ms N PROCESS_ID EVENT\n");
    return 2;
  }
  const auto process_id = static_cast<DWORD>(numbers[0]);
  // The event handle was inherited from the faulting process, under the same value.
  const auto event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(numbers[1]));

  char image[MAX_PATH] = "?";
  if (HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id)) {
    DWORD size = sizeof image;
    if (!QueryFullProcessImageNameA(process, 0, image, &size)) std::strcpy(image, "?");
    CloseHandle(process);
  }
  const std::string line = std::to_string(process_id) + " " + image + "\n";
  if (FILE* file = std::fopen(marker.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
  }

  Sleep(wait_ms);
  SetEvent(event);
  return 0;
}
