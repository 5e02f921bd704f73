#include <windows.h>

#include "platform/unicode_text.h"

namespace vestrel {

std::string Utf8ToAnsi(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  if (wide.empty()) return {};
  const auto* data = reinterpret_cast<const wchar_t*>(wide.data());
  const int length = static_cast<int>(wide.size());
  // The system's own conversion, as its ANSI text calls make it.
  const int size = WideCharToMultiByte(CP_ACP, 0, data, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string(wide.size(), '?');
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, data, length, &out[0], size, nullptr, nullptr);
  return out;
}

}  // namespace vestrel
