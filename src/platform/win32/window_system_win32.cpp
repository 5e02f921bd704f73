// The real window system: each call forwards to the Windows function of the same name.
#include <windows.h>

#include <cstdint>

#include "platform/win32/clipboard_win32.h"
#include "platform/window_system.h"

namespace vestrel {

namespace {

// Window handles are 32-bit significant; a 64-bit process sign-extends them.
HWND ToHwnd(HWnd wnd) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(wnd)));
}

HWnd FromHwnd(HWND hwnd) {
  return static_cast<HWnd>(reinterpret_cast<uintptr_t>(hwnd));
}

struct EnumContext {
  TWndEnumProc proc;
  intptr_t param;
};

BOOL CALLBACK ForwardEnum(HWND hwnd, LPARAM context) {
  const auto& forward = *reinterpret_cast<const EnumContext*>(context);
  return forward.proc(FromHwnd(hwnd), forward.param) ? TRUE : FALSE;
}

// Movable global memory, zero-filled, locked while the object lives.
class GlobalBlock final : public TScratchBlock {
 public:
  GlobalBlock(HGLOBAL memory, char* data) : memory_(memory), data_(data) {}
  ~GlobalBlock() override {
    GlobalUnlock(memory_);
    GlobalFree(memory_);
  }
  char* Data() override { return data_; }

 private:
  HGLOBAL memory_;
  char* data_;
};

class Win32WindowSystem final : public TWindowSystem {
  // Bounds on a walk down another program's windows: it may have made any number of them.
  static constexpr int kMaxDepth = 64;
  static constexpr int kMaxSiblings = 100000;

 public:
  void EnumWindows(TWndEnumProc proc, intptr_t param) override {
    EnumContext context{proc, param};
    ::EnumWindows(ForwardEnum, reinterpret_cast<LPARAM>(&context));
  }

  void EnumChildWindows(HWnd parent, TWndEnumProc proc, intptr_t param) override {
    EnumContext context{proc, param};
    ::EnumChildWindows(ToHwnd(parent), ForwardEnum, reinterpret_cast<LPARAM>(&context));
  }

  int32_t GetWindowTextW(HWnd wnd, char16_t* buffer, int32_t max_count) override {
    return ::GetWindowTextW(ToHwnd(wnd), reinterpret_cast<wchar_t*>(buffer), max_count);
  }

  bool IsWindow(HWnd wnd) override { return ::IsWindow(ToHwnd(wnd)) != FALSE; }

  int32_t GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) override {
    return ::GetClassNameA(ToHwnd(wnd), buffer, max_count);
  }

  TSendResult SendMessageTimeoutW(HWnd wnd, uint32_t message, uintptr_t wparam, intptr_t lparam,
                                  uint32_t timeout_ms) override {
    DWORD_PTR result = 0;
    SetLastError(ERROR_SUCCESS);
    if (::SendMessageTimeoutW(ToHwnd(wnd), message, wparam, lparam, SMTO_ABORTIFHUNG, timeout_ms,
                              &result))
      return static_cast<intptr_t>(result);
    // The system refuses messages to a program of a higher integrity level (one running as
    // administrator, for a program that is not): that is no time-out, and waiting longer
    // would not help.
    const DWORD error = GetLastError();
    // A window that is gone answers nothing, as a plain send to it would.
    if (!::IsWindow(ToHwnd(wnd))) return 0;
    if (error == ERROR_ACCESS_DENIED) return TSendResult::Failed(TSendFailure::Refused);
    return TSendResult::Failed(TSendFailure::TimedOut);
  }

  HWnd WindowFromPoint(TPoint screen_point) override {
    const POINT point{screen_point.X, screen_point.Y};
    HWND window = ::WindowFromPoint(point);
    // The screen's background (the desktop, the shell's desktop with its icons) is no window
    // of anybody's.
    const HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
    if (!root || root == GetDesktopWindow() || root == GetShellWindow()) return 0;
    // The system's answer stops above controls that let the mouse through (static texts, group
    // boxes): go down to the smallest visible child at the point, level by level, so that a
    // group box loses to the controls it frames.
    for (int depth = 0; depth < kMaxDepth; ++depth) {
      HWND smallest = nullptr;
      int64_t smallest_area = INT64_MAX;
      int siblings = 0;
      for (HWND child = GetWindow(window, GW_CHILD); child && siblings < kMaxSiblings;
           child = GetWindow(child, GW_HWNDNEXT), ++siblings) {
        RECT rect;
        if (!IsWindowVisible(child) || !GetWindowRect(child, &rect) || !PtInRect(&rect, point))
          continue;
        const int64_t area = int64_t{rect.right - rect.left} * int64_t{rect.bottom - rect.top};
        if (area < smallest_area) {
          smallest = child;
          smallest_area = area;
        }
      }
      if (!smallest) break;
      window = smallest;
    }
    return FromHwnd(window);
  }

  HWnd RootWindow(HWnd wnd) override { return FromHwnd(GetAncestor(ToHwnd(wnd), GA_ROOT)); }

  uint32_t WindowProcessId(HWnd wnd) override {
    DWORD process = 0;
    if (!GetWindowThreadProcessId(ToHwnd(wnd), &process)) return 0;
    return process;
  }

  uint32_t OwnProcessId() override { return GetCurrentProcessId(); }

  std::unique_ptr<TScratchBlock> AllocScratch(size_t size) override {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!memory) return nullptr;
    auto* data = static_cast<char*>(GlobalLock(memory));
    if (!data) {
      GlobalFree(memory);
      return nullptr;
    }
    return std::make_unique<GlobalBlock>(memory, data);
  }

  TClipboardSystem& Clipboard() override { return Win32Clipboard(); }
};

}  // namespace

TWindowSystem& SystemWindows() {
  static Win32WindowSystem windows;
  return windows;
}

}  // namespace vestrel
