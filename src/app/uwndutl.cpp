#include "app/uwndutl.h"

#include <algorithm>
#include <cstdint>

namespace vestrel {

namespace {
constexpr int32_t kClassNameBufferSize = 1024;
}

std::string WndClassName(TWindowSystem& windows, HWnd wnd) {
  char buffer[kClassNameBufferSize] = {};
  const int32_t length = windows.GetClassNameA(wnd, buffer, kClassNameBufferSize);
  // The count comes from the system; never trust it past the buffer's end.
  return std::string(buffer, static_cast<size_t>(std::clamp(length, 0, kClassNameBufferSize - 1)));
}

std::string WndText(TWindowSystem& windows, HWnd wnd, size_t max_length) {
  const intptr_t reported = windows.SendMessageA(wnd, kWmGetTextLength, 0, 0);
  if (reported <= 0 || max_length == 0) return {};
  // The block follows the reported length only up to max_length: WM_GETTEXT then copies the
  // text's beginning. Room for the terminating zero that WM_GETTEXT writes.
  const size_t length = std::min(static_cast<size_t>(reported), max_length);
  const size_t size = length + 1;
  std::unique_ptr<TScratchBlock> block = windows.AllocScratch(size);
  if (!block) return {};
  const intptr_t copied =
      windows.SendMessageA(wnd, kWmGetText, size, reinterpret_cast<intptr_t>(block->Data()));
  // The text may have changed between the two messages, and a window of another process may
  // report any count: take only what lies inside the block before its last (zero) byte.
  const size_t count = copied <= 0 ? 0 : std::min(static_cast<size_t>(copied), length);
  return std::string(block->Data(), count);
}

}  // namespace vestrel
