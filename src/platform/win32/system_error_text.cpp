#include "platform/win32/system_error_text.h"

#include "platform/unicode_text.h"

namespace vestrel {

std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) text = Utf16ToUtf8(reinterpret_cast<const char16_t*>(buffer), length);
  if (buffer) LocalFree(buffer);
  // The system ends its texts with a line break; a status line takes one line.
  for (char& c : text)
    if (c == '\r' || c == '\n') c = ' ';
  while (!text.empty() && text.back() == ' ')
    text.pop_back();
  if (text.empty()) text = "Error " + std::to_string(code) + ".";
  return text;
}

}  // namespace vestrel
