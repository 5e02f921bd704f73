#include <windows.h>

#include <exception>
#include <string>

#include "platform/unicode_text.h"

namespace vestrel {

void ShowExceptionOnPlatform(const std::exception& error) {
  MessageBoxA(GetActiveWindow(), error.what(), "Vestrel", MB_OK | MB_ICONSTOP);
}

void ShowMessageOnPlatform(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  MessageBoxW(GetActiveWindow(), reinterpret_cast<const wchar_t*>(wide.c_str()), L"Vestrel", MB_OK);
}

}  // namespace vestrel
