// TClipboard over the simulated clipboard: text goes there and comes back, and a failure leaves
// the clipboard as it was (or, where the system gives no way back, at least frees what it took).
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/exceptions.h"
#include "platform/simulated_clipboard.h"
#include "platform/unicode_text.h"

namespace vestrel {
namespace {

using TCall = TSimulatedClipboard::TCall;

TEST(TClipboard, TextGoesThereAndComesBackReplacingWhatWasThere) {
  TSimulatedClipboard system;
  TClipboard clipboard(system);
  EXPECT_EQ(clipboard.AsText(), "");
  clipboard.SetAsText("first");
  clipboard.SetAsText("second\r\nline");
  EXPECT_EQ(clipboard.AsText(), "second\r\nline");
  EXPECT_TRUE(clipboard.HasFormat(kCfText));
  EXPECT_EQ(system.LiveGlobalBlocks(), 1);  // the first text's block was freed
  EXPECT_FALSE(system.IsOpen());
}

TEST(TClipboard, ReadsTextUpToItsZeroAndNeverPastItsBlock) {
  TSimulatedClipboard system;
  TClipboard clipboard(system);
  clipboard.SetAsText(std::string("before\0after", 12));
  EXPECT_EQ(clipboard.AsText(), "before");

  // Another program's block without a terminating zero.
  const THandle memory = system.GlobalAlloc(3);
  std::memcpy(system.GlobalLock(memory), "abc", 3);
  ASSERT_TRUE(system.OpenClipboard(system.ClipboardOwner()));
  ASSERT_TRUE(system.EmptyClipboard());
  ASSERT_TRUE(system.SetClipboardData(kCfText, memory));
  system.CloseClipboard();
  EXPECT_EQ(clipboard.AsText(), "abc");
}

TEST(TClipboard, AFailureLeavesWhatTheClipboardHeldAndFreesTheMemory) {
  struct Case {
    TCall failing;
    std::string message;
    bool keeps_previous;
    std::string unicode_message = message;
  } cases[] = {
      {TCall::ClipboardOwner, "Cannot create the clipboard window", true},
      {TCall::GlobalAlloc, "Out of memory", true},
      {TCall::OpenClipboard, "Cannot open clipboard", true},
      {TCall::EmptyClipboard, "Cannot open clipboard", true},
      // Once emptied, the old content is gone; the new text's memory must not leak.
      {TCall::SetData, "The clipboard refused the ANSI text; it is now empty", false,
       "The clipboard refused the Unicode text; it is now empty"},
  };
  // Text alone, and Unicode text with its ANSI form: two blocks, both freed on failure.
  for (const bool unicode : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      SCOPED_TRACE(unicode ? "Unicode" : "ANSI");
      TSimulatedClipboard system;
      TClipboard clipboard(system);
      clipboard.SetAsText("held before");
      system.SetFailingCall(c.failing);
      try {
        if (unicode)
          clipboard.SetAsUnicodeText("new text");
        else
          clipboard.SetAsText("new text");
        ADD_FAILURE() << "no exception";
      } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), unicode ? c.unicode_message : c.message);
      }
      system.SetFailingCall(TCall::None);
      EXPECT_FALSE(system.IsOpen());
      EXPECT_EQ(clipboard.AsText(), c.keeps_previous ? "held before" : "");
      EXPECT_EQ(system.LiveGlobalBlocks(), c.keeps_previous ? 1 : 0);
    }
}

TEST(TClipboard, ARefusalAfterEmptyingSaysWhatTheClipboardNowHolds) {
  // The old content went with the emptying; what the clipboard took stays, the rest is freed.
  struct Case {
    const char* put;
    uint16_t refused;
    std::string message;
    std::string unicode_text;
    int live_blocks;
  } cases[] = {
      {"ANSI text", kCfText, "The clipboard refused the ANSI text; it is now empty", "", 0},
      {"Unicode text", kCfUnicodeText, "The clipboard refused the Unicode text; it is now empty",
       "", 0},
      {"Unicode text", kCfText,
       "The clipboard refused the ANSI text; it now holds only the Unicode text", "new text", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.put) + " refusing " + std::to_string(c.refused));
    TSimulatedClipboard system;
    TClipboard clipboard(system);
    clipboard.SetAsText("held before");
    system.SetRefusedFormat(c.refused);
    try {
      if (std::string(c.put) == "ANSI text")
        clipboard.SetAsText("new text");
      else
        clipboard.SetAsUnicodeText("new text");
      ADD_FAILURE() << "no exception";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
    system.SetRefusedFormat(0);
    EXPECT_FALSE(system.IsOpen());
    EXPECT_EQ(clipboard.AsText(), "");
    EXPECT_EQ(clipboard.AsUnicodeText(), c.unicode_text);
    EXPECT_EQ(system.LiveGlobalBlocks(), c.live_blocks);
  }
}

TEST(TSimulatedClipboard, RefusesDataAfterBeingEmptiedWithoutAnOwner) {
  // What the system does, and why the clipboard object never opens the clipboard without its
  // owner window when it means to write.
  TSimulatedClipboard system;
  const THandle memory = system.GlobalAlloc(1);
  ASSERT_TRUE(system.OpenClipboard(0));
  ASSERT_TRUE(system.EmptyClipboard());
  EXPECT_FALSE(system.SetClipboardData(kCfText, memory));
  system.CloseClipboard();
  system.GlobalFree(memory);
  EXPECT_EQ(system.LiveGlobalBlocks(), 0);
}

TEST(TClipboard, UnicodeTextGoesThereExactlyAndInItsAnsiForm) {
  TSimulatedClipboard system;
  TClipboard clipboard(system);
  clipboard.SetAsText("held before");
  const std::string text = "Käfer \xE2\x82\xAC Модуль \xF0\x9F\x98\x80\r\n";
  clipboard.SetAsUnicodeText(text);
  EXPECT_TRUE(clipboard.HasFormat(kCfUnicodeText));
  EXPECT_TRUE(clipboard.HasFormat(kCfText));
  EXPECT_EQ(clipboard.AsUnicodeText(), text);
  EXPECT_EQ(clipboard.AsText(), Utf8ToAnsi(text));
  EXPECT_EQ(system.LiveGlobalBlocks(), 2);

  // Plain text replaces both.
  clipboard.SetAsText("plain");
  EXPECT_FALSE(clipboard.HasFormat(kCfUnicodeText));
  EXPECT_EQ(clipboard.AsUnicodeText(), "");
  EXPECT_EQ(system.LiveGlobalBlocks(), 1);
}

TEST(TClipboard, UnicodeTextIsReadNoFurtherThanItsBlock) {
  TSimulatedClipboard system;
  const THandle memory = system.GlobalAlloc(7);  // three units and a half, no zero
  std::memcpy(system.GlobalLock(memory), u"abcd", 7);
  ASSERT_TRUE(system.OpenClipboard(system.ClipboardOwner()));
  ASSERT_TRUE(system.EmptyClipboard());
  ASSERT_TRUE(system.SetClipboardData(kCfUnicodeText, memory));
  system.CloseClipboard();
  EXPECT_EQ(TClipboard(system).AsUnicodeText(), "abc");
}

}  // namespace
}  // namespace vestrel
