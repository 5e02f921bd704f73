#include "app/elevated_restart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>

#include "platform/unicode_text.h"
#endif

namespace vestrel {
namespace {

const struct {
  const char* argument;
  const char* quoted;
} kQuoted[] = {
    {"plain", "plain"},
    {"", "\"\""},
    {"two words", "\"two words\""},
    {"tab\there", "\"tab\there\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"\"", "\"\\\"\""},
    {"C:\\dir\\", "C:\\dir\\"},                    // no quotes needed: backslashes stay as they are
    {"C:\\my dir\\", "\"C:\\my dir\\\\\""},        // before the closing quote they are doubled
    {"a\\\"b", "\"a\\\\\\\"b\""},                  // a backslash before a quotation mark
    {"\\\\server share", "\"\\\\server share\""},  // leading backslashes stay single
    {"Содержимое отчёта", "\"Содержимое отчёта\""},
};

TEST(QuoteArgument, QuotesAsTheSystemsCommandLineSplittingReadsIt) {
  for (const auto& c : kQuoted)
    EXPECT_EQ(QuoteArgument(c.argument), c.quoted) << c.argument;
  EXPECT_EQ(RestartArguments("Error Report Contents", "Exception"),
            "\"--title=Error Report Contents\" --start=Exception");
  EXPECT_EQ(RestartArguments("--help", ""), "--title=--help");
}

#ifdef _WIN32
// The system's own splitting gives every argument back unchanged.
TEST(QuoteArgument, CommandLineToArgvWGivesEveryArgumentBack) {
  std::vector<std::string> arguments;
  for (const auto& c : kQuoted)
    arguments.push_back(c.argument);
  arguments.push_back("trailing \\\\");
  const std::u16string line = Utf8ToUtf16("vestrel.exe " + JoinArguments(arguments));
  int count = 0;
  LPWSTR* split = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(line.c_str()), &count);
  ASSERT_NE(split, nullptr);
  ASSERT_EQ(count, static_cast<int>(arguments.size()) + 1);
  for (size_t i = 0; i < arguments.size(); ++i) {
    const auto* units = reinterpret_cast<const char16_t*>(split[i + 1]);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(units)), arguments[i]) << i;
  }
  LocalFree(split);
}
#endif

}  // namespace
}  // namespace vestrel
