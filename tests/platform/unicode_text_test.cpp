#include "platform/unicode_text.h"

#include <gtest/gtest.h>

namespace vestrel {
namespace {

TEST(UnicodeText, RoundTripsEveryKindOfCharacter) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"Exception Information", u"Exception Information"},
      {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
      {"Käfer", u"K\u00E4fer"},
      {"Модуль", u"\u041C\u043E\u0434\u0443\u043B\u044C"},
      {"模块", u"\u6A21\u5757"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},          // an emoji: a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},          // the last code point
      {"\xEF\xBF\xBF\xEE\x80\x80", u"\xFFFF\xE000"},  // around the surrogates
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(UnicodeText, BadInputBecomesReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Unpaired surrogates, at the end, at the start and in the middle.
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a\xD83D")), "a" + fffd);
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\xDE00"
                                       "b")),
            fffd + "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"\xD83D"
                                       "b\xD83D\xDE00")),
            fffd + "b\xF0\x9F\x98\x80");

  const struct {
    std::string bad;
    std::u16string wide;
  } cases[] = {
      {"\x80", u"\xFFFD"},  // a lone continuation byte
      {"\xC3", u"\xFFFD"},  // cut short at the end
      {"\xC3"
       "a",
       u"\xFFFD"
       "a"},                                              // cut short by another character
      {"\xC0\xAF", u"\xFFFD\xFFFD"},                      // overlong
      {"\xE0\x80\xAF", u"\xFFFD\xFFFD\xFFFD"},            // overlong, three bytes
      {"\xED\xA0\xBD", u"\xFFFD\xFFFD\xFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\xFFFD\xFFFD\xFFFD\xFFFD"},  // beyond U+10FFFF
      {"\xFF"
       "ok",
       u"\xFFFD"
       "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8ToUtf16(c.bad), c.wide) << ::testing::PrintToString(c.bad);
}

#ifndef _WIN32
// Natively the ANSI code page is Windows-1252 (the Windows build asks the system).
TEST(UnicodeText, AnsiFormKeepsWhatTheCodePageHoldsByteForByte) {
  EXPECT_EQ(Utf8ToAnsi("plain ASCII\r\n"), "plain ASCII\r\n");
  EXPECT_EQ(Utf8ToAnsi("Käfer Öl ß ÿ"),
            "K\xE4"
            "fer \xD6l \xDF \xFF");
  EXPECT_EQ(Utf8ToAnsi("€ „ ™ Ÿ"), "\x80 \x84 \x99 \x9F");
  // One '?' per character it lacks, a surrogate pair being one character.
  EXPECT_EQ(Utf8ToAnsi("Модуль 模块 \xF0\x9F\x98\x80"), "?????? ?? ?");
  EXPECT_EQ(Utf8ToAnsi("\xC2\x81"), "?");  // a C1 control that Windows-1252 does not hold
  // No best fit: Ł ∞ Ж 例 ≠ and an emoji.
  EXPECT_EQ(Utf8ToAnsi("\xC5\x81 \xE2\x88\x9E \xD0\x96 \xE4\xBE\x8B \xE2\x89\xA0 \xF0\x9F\x98\x80"),
            "? ? ? ? ? ?");
}
#endif

}  // namespace
}  // namespace vestrel
