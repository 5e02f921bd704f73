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
  // The length is asked first, then the text into a block with room for the zero.
  ASSERT_EQ(windows.SentMessages().size(), 2u);
  EXPECT_EQ(windows.SentMessages()[0].Message, kWmGetTextLength);
  EXPECT_EQ(windows.SentMessages()[1].Message, kWmGetText);
  EXPECT_EQ(windows.SentMessages()[1].WParam, long_text.size() + 1);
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
  windows.SetScratchLimit(100);  // the text needs 101 bytes
  EXPECT_EQ(WndText(windows, big), "");
  EXPECT_EQ(windows.CountSent(kWmGetText), 0);
  windows.SetScratchLimit(101);
  EXPECT_EQ(WndText(windows, big), std::string(100, 'a'));
}

TEST(WndText, CutsATextLongerThanTheLimitAndSizesNoBlockBeyondIt) {
  TSimulatedWindowSystem windows;
  const HWnd wnd = windows.AddWindow(0, "Static", "Exception Information");
  EXPECT_EQ(WndText(windows, wnd, 9), "Exception");
  EXPECT_EQ(windows.LargestScratchRequest(), 10u);
  EXPECT_EQ(WndText(windows, wnd, 0), "");

  // A window that reports a length of a terabyte: the block follows the limit, and the text
  // that is really there is read whole.
  windows.SetReportedTextLength(wnd, intptr_t{1} << 40);
  EXPECT_EQ(WndText(windows, wnd, 100), "Exception Information");
  EXPECT_EQ(windows.LargestScratchRequest(), 101u);
  // By default the limit is 64 MiB (refused here, so that the test allocates nothing).
  windows.SetScratchLimit(100);
  EXPECT_EQ(WndText(windows, wnd), "");
  EXPECT_EQ(windows.LargestScratchRequest(), kMaxWndTextLength + 1);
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
  int32_t GetWindowTextA(HWnd, char*, int32_t) override { return 0; }
  int32_t GetClassNameA(HWnd, char*, int32_t) override { return 1 << 20; }
  intptr_t SendMessageA(HWnd, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    if (message == kWmGetTextLength) return 4;
    if (message == kWmGetText) {
      std::memcpy(reinterpret_cast<char*>(lparam), "abcd", wparam < 4 ? wparam : 4);
      return reported_copied;
    }
    return 0;
  }
  std::unique_ptr<TScratchBlock> AllocScratch(size_t size) override {
    return inner.AllocScratch(size);
  }
  TClipboardSystem& Clipboard() override { return inner.Clipboard(); }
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
