#include <windows.h>

#include <exception>

namespace vestrel {

void ShowExceptionOnPlatform(const std::exception& error) {
  MessageBoxA(GetActiveWindow(), error.what(), "Vestrel", MB_OK | MB_ICONSTOP);
}

}  // namespace vestrel
