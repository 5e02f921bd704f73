#include <windows.h>

#include "platform/unicode_text.h"

namespace vestrel {

std::string Utf8ToAnsi(const std::string& text) {
  const std::u16string wide = Utf8ToUtf16(text);
  if (wide.empty()) return {};
  // A system whose ANSI code page is UTF-8 holds every character.
  if (GetACP() == CP_UTF8) return Utf16ToUtf8(wide);
  // The ANSI code pages hold no character beyond the first 65536: a surrogate pair is one
  // character the code page lacks, and one '?' (converted on its own, each half would be one).
  std::u16string units;
  units.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const bool pair = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() &&
                      wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF;
    units += pair ? u'?' : wide[i];
    if (pair) ++i;
  }
  const auto* data = reinterpret_cast<const wchar_t*>(units.data());
  const int length = static_cast<int>(units.size());
  // No best fit: the system's own conversion would turn "∞" into "8" and "Ł" into "L", another
  // text; a '?' shows where a character was lost.
  const DWORD flags = WC_NO_BEST_FIT_CHARS;
  const int size = WideCharToMultiByte(CP_ACP, flags, data, length, nullptr, 0, "?", nullptr);
  if (size <= 0) return std::string(units.size(), '?');
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, flags, data, length, &out[0], size, "?", nullptr);
  return out;
}

}  // namespace vestrel
