// The real window system: each call forwards to the Windows function of the same name.
#include <windows.h>

#include <cstring>

#include "platform/exceptions.h"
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

// Opens the clipboard for owner, trying for a short while: another program may hold it.
bool OpenClipboardPatiently(HWND owner) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

class ClipboardCloser {
 public:
  ~ClipboardCloser() { CloseClipboard(); }
};

class Win32WindowSystem final : public TWindowSystem {
 public:
  ~Win32WindowSystem() override {
    if (clipboard_owner_) DestroyWindow(clipboard_owner_);
  }

  void EnumWindows(TWndEnumProc proc, intptr_t param) override {
    EnumContext context{proc, param};
    ::EnumWindows(ForwardEnum, reinterpret_cast<LPARAM>(&context));
  }

  void EnumChildWindows(HWnd parent, TWndEnumProc proc, intptr_t param) override {
    EnumContext context{proc, param};
    ::EnumChildWindows(ToHwnd(parent), ForwardEnum, reinterpret_cast<LPARAM>(&context));
  }

  int32_t GetWindowTextA(HWnd wnd, char* buffer, int32_t max_count) override {
    return ::GetWindowTextA(ToHwnd(wnd), buffer, max_count);
  }

  int32_t GetClassNameA(HWnd wnd, char* buffer, int32_t max_count) override {
    return ::GetClassNameA(ToHwnd(wnd), buffer, max_count);
  }

  intptr_t SendMessageA(HWnd wnd, uint32_t message, uintptr_t wparam, intptr_t lparam) override {
    return ::SendMessageA(ToHwnd(wnd), message, wparam, lparam);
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

  void SetClipboardText(const std::string& text) override {
    // The clipboard needs an owner window: opened without one, emptying it leaves no owner and
    // putting data on it then fails.
    if (!OpenClipboardPatiently(ClipboardOwner())) throw Exception("Cannot open clipboard");
    ClipboardCloser closer;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!memory) throw EOutOfMemory();
    auto* data = static_cast<char*>(GlobalLock(memory));
    if (!data) {
      GlobalFree(memory);
      throw EOutOfMemory();
    }
    std::memcpy(data, text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    EmptyClipboard();
    // On success the clipboard owns the memory; on failure it is still ours to free.
    if (!SetClipboardData(CF_TEXT, memory)) {
      GlobalFree(memory);
      throw Exception("Cannot put the text on the clipboard");
    }
  }

  std::string GetClipboardText() override {
    if (!OpenClipboardPatiently(nullptr)) throw Exception("Cannot open clipboard");
    ClipboardCloser closer;
    HANDLE memory = GetClipboardData(CF_TEXT);
    if (!memory) return {};
    const auto* data = static_cast<const char*>(GlobalLock(memory));
    if (!data) return {};
    // The block may lack its terminating zero: never read past its size.
    const std::string text(data, strnlen(data, GlobalSize(memory)));
    GlobalUnlock(memory);
    return text;
  }

 private:
  HWND ClipboardOwner() {
    // A message-only window: invisible, never enumerated as a top-level window.
    if (!clipboard_owner_)
      clipboard_owner_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                         GetModuleHandleA(nullptr), nullptr);
    return clipboard_owner_;
  }

  HWND clipboard_owner_ = nullptr;
};

}  // namespace

TWindowSystem& SystemWindows() {
  static Win32WindowSystem windows;
  return windows;
}

}  // namespace vestrel
