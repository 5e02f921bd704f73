// Text inside the program is UTF-8; the window system speaks UTF-16. These convert between the
// two at the platform's edge. Bad input never fails: an unpaired surrogate or a malformed UTF-8
// sequence becomes U+FFFD, and zero characters are kept like any other.
#pragma once

#include <cstddef>
#include <string>

namespace vestrel {

// Appends one code point's UTF-8 bytes (code at most U+10FFFF).
void AppendUtf8(char32_t code, std::string& out);

std::string Utf16ToUtf8(const char16_t* text, size_t length);
inline std::string Utf16ToUtf8(const std::u16string& text) {
  return Utf16ToUtf8(text.data(), text.size());
}
std::u16string Utf8ToUtf16(const std::string& text);

// The text in the system's ANSI code page, without the system's best fit (which would turn
// "∞" into "8"): every character the code page lacks becomes one '?', a surrogate pair
// included. The Windows build asks the system (WC_NO_BEST_FIT_CHARS; a UTF-8 code page keeps
// everything); natively the code page is Windows-1252.
std::string Utf8ToAnsi(const std::string& text);

}  // namespace vestrel
