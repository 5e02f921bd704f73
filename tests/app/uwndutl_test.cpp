#include "app/uwndutl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/simulated_window_system.h"

namespace vestrel {
namespace {

TEST(WndText, ReadsTheWholeTextOfAnyLengthAndReleasesTheScratchBlock) {
  TSimulatedWindowSystem windows;
  std::string long_text(200000, 'x');
  long_text[0] = 'E';
  long_text.back() = '!';
  const HWnd wnd = windows.AddWindow(0, "Static", long_text);

  EXPECT_EQ(WndText(windows, wnd), long_text);
  EXPECT_EQ(windows.LiveScratchBlocks(), 0);
  // The length is asked first, then the text into a block with room for the zero; both with
  // the time limit.
  ASSERT_EQ(windows.SentMessages().size(), 2u);
  EXPECT_EQ(windows.SentMessages()[0].Message, kWmGetTextLength);
  EXPECT_EQ(windows.SentMessages()[1].Message, kWmGetText);
  EXPECT_EQ(windows.SentMessages()[1].WParam, long_text.size() + 1);
  EXPECT_EQ(windows.LargestScratchRequest(), (long_text.size() + 1) * 2);
  for (const auto& sent : windows.SentMessages())
    EXPECT_EQ(sent.TimeoutMs, kWndAnswerTimeoutMs);
}

TEST(WndText, ReadsEveryCharacterInUtf16AndGivesUtf8) {
  TSimulatedWindowSystem windows;
  // Cyrillic, CJK, an umlaut and an emoji outside the basic plane (a surrogate pair).
  const std::string text = "Exception Information: Модуль 模块 Käfer \xF0\x9F\x98\x80 end";
  const HWnd wnd = windows.AddWindow(0, "Static", text);
  EXPECT_EQ(WndText(windows, wnd), text);
  // The block is sized in UTF-16 units: 45 of them, the emoji taking two, and the zero.
  EXPECT_EQ(windows.SentMessages()[1].WParam, 46u);
  // Cut inside the surrogate pair: its lone first half becomes U+FFFD.
  EXPECT_EQ(WndText(windows, wnd, 40), "Exception Information: Модуль 模块 Käfer \xEF\xBF\xBD");
}

TEST(WndText, AWindowThatDoesNotAnswerGivesNoTextAndSaysSo) {
  TSimulatedWindowSystem windows;
  const HWnd wnd = windows.AddWindow(0, "Static", "Exception Information");
  windows.SetAnswering(wnd, false);
  const TWndTextRead read = ReadWndText(windows, wnd);
  EXPECT_FALSE(read.Answered);
  EXPECT_EQ(read.Text, "");
  EXPECT_EQ(windows.CountSent(kWmGetText), 0) << "nothing more after the first time-out";

  // A window that goes between the two messages is not a hung one.
  const TWndTextRead gone = ReadWndText(windows, 0x7777);
  EXPECT_TRUE(gone.Answered);
  EXPECT_EQ(gone.Text, "");

  windows.SetAnswering(wnd, true);
  const TWndTextRead answered = ReadWndText(windows, wnd);
  EXPECT_TRUE(answered.Answered);
  EXPECT_FALSE(answered.Cut);
  EXPECT_EQ(answered.Text, "Exception Information");
  EXPECT_TRUE(ReadWndText(windows, wnd, 9).Cut);
}

TEST(WndText, IsEmptyForAnEmptyOrVanishedWindowOrWithoutScratchMemory) {
  TSimulatedWindowSystem windows;
  const HWnd empty = windows.AddWindow(0, "Static", "");
  const HWnd gone = windows.AddWindow(0, "Static", "Exception Information");
  windows.RemoveWindow(gone);
  EXPECT_EQ(WndText(windows, empty), "");
  EXPECT_EQ(WndText(windows, gone), "");
  EXPECT_EQ(WndText(windows, 0), "");
  // Only the length was asked: no block, no WM_GETTEXT.
  EXPECT_EQ(windows.CountSent(kWmGetText), 0);

  const HWnd big = windows.AddWindow(0, "Static", std::string(100, 'a'));
  windows.SetScratchLimit(201);  // the text needs 101 UTF-16 units, 202 bytes
  EXPECT_EQ(WndText(windows, big), "");
  EXPECT_EQ(windows.CountSent(kWmGetText), 0);
  windows.SetScratchLimit(202);
  EXPECT_EQ(WndText(windows, big), std::string(100, 'a'));
}

TEST(WndText, CutsATextLongerThanTheLimitAndSizesNoBlockBeyondIt) {
  TSimulatedWindowSystem windows;
  const HWnd wnd = windows.AddWindow(0, "Static", "Exception Information");
  EXPECT_EQ(WndText(windows, wnd, 9), "Exception");
  EXPECT_EQ(windows.LargestScratchRequest(), 20u);
  EXPECT_EQ(WndText(windows, wnd, 0), "");

  // A window that reports a length of a terabyte: the block follows the limit, and the text
  // that is really there is read whole.
  windows.SetReportedTextLength(wnd, intptr_t{1} << 40);
  EXPECT_EQ(WndText(windows, wnd, 100), "Exception Information");
  EXPECT_EQ(windows.LargestScratchRequest(), 202u);
  // By default the limit is 64 MiB (refused here, so that the test allocates nothing).
  windows.SetScratchLimit(100);
  EXPECT_EQ(WndText(windows, wnd), "");
  EXPECT_EQ(windows.LargestScratchRequest(), (kMaxWndTextLength + 1) * 2);
  EXPECT_EQ(kMaxWndTextLength, size_t{64} << 20);
  EXPECT_EQ(windows.LiveScratchBlocks(), 0);
}

TEST(WndText, KeepsZeroCharactersInsideTheReportedCount) {
  TSimulatedWindowSystem windows;
  const std::string text("ab\0cd", 5);
  EXPECT_EQ(WndText(windows, windows.AddWindow(0, "Static", text)), text);
}

// A window of another process answers as it likes: one that reports more characters copied
// than it was asked for must not make the reader go past its block.
class BoastingWindows final : public TWindowSystem {
 public:
  intptr_t reported_copied = 1 << 20;
  void EnumWindows(TWndEnumProc, intptr_t) override {}
  void EnumChildWindows(HWnd, TWndEnumProc, intptr_t) override {}
  int32_t GetWindowTextW(HWnd, char16_t*, int32_t) override { return 0; }
  bool IsWindow(HWnd) override { return true; }
  int32_t GetClassNameA(HWnd, char*, int32_t) override { return 1 << 20; }
  TSendResult SendMessageTimeoutW(HWnd, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                  uint32_t) override {
    if (message == kWmGetTextLength) return 4;
    if (message == kWmGetText) {
      std::memcpy(reinterpret_cast<char16_t*>(lparam), u"abcd",
                  (wparam < 4 ? wparam : 4) * sizeof(char16_t));
      return reported_copied;
    }
    return 0;
  }
  std::unique_ptr<TScratchBlock> AllocScratch(size_t size) override {
    return inner.AllocScratch(size);
  }
  TClipboardSystem& Clipboard() override { return inner.Clipboard(); }
  HWnd WindowFromPoint(TPoint point) override { return inner.WindowFromPoint(point); }
  HWnd RootWindow(HWnd wnd) override { return inner.RootWindow(wnd); }
  uint32_t WindowProcessId(HWnd wnd) override { return inner.WindowProcessId(wnd); }
  uint32_t OwnProcessId() override { return inner.OwnProcessId(); }
  TSimulatedWindowSystem inner;
};

TEST(WndText, TrustsNoCountBeyondTheReportedLength) {
  BoastingWindows windows;
  EXPECT_EQ(WndText(windows, 1), "abcd");
  windows.reported_copied = -5;
  EXPECT_EQ(WndText(windows, 1), "");
  EXPECT_EQ(windows.inner.LiveScratchBlocks(), 0);
}

TEST(WndClassName, GivesTheWholeNameCutTo1023CharactersOrEmpty) {
  TSimulatedWindowSystem windows;
  EXPECT_EQ(WndClassName(windows, windows.AddWindow(0, "ScrollBar", "")), "ScrollBar");
  EXPECT_EQ(WndClassName(windows, windows.AddWindow(0, std::string(2000, 'c'), "")),
            std::string(1023, 'c'));
  EXPECT_EQ(WndClassName(windows, 0x12345678), "");

  BoastingWindows boasting;  // reports a length far beyond its buffer
  EXPECT_EQ(WndClassName(boasting, 1).size(), 1023u);
}

}  // namespace
}  // namespace vestrel
