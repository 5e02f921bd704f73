// The real window system: each call forwards to the Windows function of the same name.
#include <windows.h>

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

  std::optional<intptr_t> SendMessageTimeoutW(HWnd wnd, uint32_t message, uintptr_t wparam,
                                              intptr_t lparam, uint32_t timeout_ms) override {
    DWORD_PTR result = 0;
    if (::SendMessageTimeoutW(ToHwnd(wnd), message, wparam, lparam, SMTO_ABORTIFHUNG, timeout_ms,
                              &result))
      return static_cast<intptr_t>(result);
    // A window that is gone answers nothing, as a plain send to it would.
    if (!::IsWindow(ToHwnd(wnd))) return 0;
    return std::nullopt;
  }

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
