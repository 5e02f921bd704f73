#include "app/uwndutl.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/unicode_text.h"

namespace vestrel {

namespace {
constexpr int32_t kClassNameBufferSize = 1024;
constexpr int32_t kTitleBufferSize = 1024;
// No block may be larger than the address space can count in bytes.
constexpr size_t kLargestLength = std::numeric_limits<size_t>::max() / sizeof(char16_t) - 1;
}  // namespace

std::string WndClassName(TWindowSystem& windows, HWnd wnd) {
  char buffer[kClassNameBufferSize] = {};
  const int32_t length = windows.GetClassNameA(wnd, buffer, kClassNameBufferSize);
  // The count comes from the system; never trust it past the buffer's end.
  return std::string(buffer, static_cast<size_t>(std::clamp(length, 0, kClassNameBufferSize - 1)));
}

std::string WndTitle(TWindowSystem& windows, HWnd wnd) {
  char16_t buffer[kTitleBufferSize] = {};
  windows.GetWindowTextW(wnd, buffer, kTitleBufferSize);
  buffer[kTitleBufferSize - 1] = u'\0';
  size_t length = 0;
  while (buffer[length] != u'\0')
    ++length;
  return Utf16ToUtf8(buffer, length);
}

TSendResult AskWndTextLength(TWindowSystem& windows, HWnd wnd, uint32_t timeout_ms) {
  return windows.SendMessageTimeoutW(wnd, kWmGetTextLength, 0, 0, timeout_ms);
}

TWndUnitsRead ReadWndUnits(TWindowSystem& windows, HWnd wnd, intptr_t reported_length,
                           size_t max_length, uint32_t timeout_ms) {
  TWndUnitsRead read;
  ReadWndUnits(windows, wnd, reported_length, max_length, timeout_ms, read);
  return read;
}

void ReadWndUnits(TWindowSystem& windows, HWnd wnd, intptr_t reported_length, size_t max_length,
                  uint32_t timeout_ms, TWndUnitsRead& read) {
  read.Units.clear();
  read.Answered = true;
  read.Refused = false;
  read.Cut = false;
  max_length = std::min(max_length, kLargestLength);
  if (reported_length <= 0 || max_length == 0) return;
  // The block follows the reported length only up to max_length: WM_GETTEXT then copies the
  // text's beginning. Room for the terminating zero that WM_GETTEXT writes.
  const size_t length = std::min(static_cast<size_t>(reported_length), max_length);
  const size_t count_with_zero = length + 1;
  if (!read.Block || read.BlockUnits < count_with_zero) {
    read.Block.reset();  // the old block goes first: never two at once
    read.BlockUnits = 0;
    read.Block = windows.AllocScratch(count_with_zero * sizeof(char16_t));
    if (!read.Block) return;
    read.BlockUnits = count_with_zero;
  }
  auto* units = reinterpret_cast<char16_t*>(read.Block->Data());
  // Zero-filled like a new block: nothing of the page before can show through.
  std::fill_n(units, count_with_zero, u'\0');
  const TSendResult copied = windows.SendMessageTimeoutW(
      wnd, kWmGetText, count_with_zero, reinterpret_cast<intptr_t>(units), timeout_ms);
  if (!copied) {
    read.Answered = false;
    read.Refused = copied.Refused();
    return;
  }
  // The text may have changed between the two messages, and a window of another process may
  // report any count: take only what lies inside the block before its last (zero) unit.
  const size_t count = *copied <= 0 ? 0 : std::min(static_cast<size_t>(*copied), length);
  read.Cut = static_cast<size_t>(reported_length) > length && count == length;
  read.Units.assign(units, count);
}

TWndTextRead ReadWndText(TWindowSystem& windows, HWnd wnd, size_t max_length, uint32_t timeout_ms) {
  TWndTextRead read;
  const TSendResult reported = AskWndTextLength(windows, wnd, timeout_ms);
  if (!reported) {
    read.Answered = false;
    read.Refused = reported.Refused();
    return read;
  }
  TWndUnitsRead units = ReadWndUnits(windows, wnd, *reported, max_length, timeout_ms);
  read.Answered = units.Answered;
  read.Refused = units.Refused;
  read.Cut = units.Cut;
  read.Text = Utf16ToUtf8(units.Units);
  return read;
}

}  // namespace vestrel
