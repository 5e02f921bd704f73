// The real clipboard and global memory: each call forwards to the Windows function of the
// same name.
#include "platform/win32/clipboard_win32.h"

#include <windows.h>

namespace vestrel {

namespace {

HWND ToHwnd(HWnd wnd) {
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(wnd)));
}

HGLOBAL ToGlobal(THandle memory) {
  return reinterpret_cast<HGLOBAL>(memory);
}

class Win32ClipboardSystem final : public TClipboardSystem {
 public:
  ~Win32ClipboardSystem() override {
    if (owner_) DestroyWindow(owner_);
  }

  THandle GlobalAlloc(size_t size) override {
    return reinterpret_cast<THandle>(::GlobalAlloc(GMEM_MOVEABLE, size));
  }
  void* GlobalLock(THandle memory) override { return ::GlobalLock(ToGlobal(memory)); }
  void GlobalUnlock(THandle memory) override { ::GlobalUnlock(ToGlobal(memory)); }
  size_t GlobalSize(THandle memory) override { return ::GlobalSize(ToGlobal(memory)); }
  void GlobalFree(THandle memory) override { ::GlobalFree(ToGlobal(memory)); }

  HWnd ClipboardOwner() override {
    // A message-only window: invisible, never enumerated as a top-level window.
    if (!owner_)
      owner_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    return static_cast<HWnd>(reinterpret_cast<uintptr_t>(owner_));
  }

  bool OpenClipboard(HWnd owner) override {
    // Another program may hold the clipboard for a moment.
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (::OpenClipboard(ToHwnd(owner))) return true;
      Sleep(10);
    }
    return false;
  }
  void CloseClipboard() override { ::CloseClipboard(); }
  bool EmptyClipboard() override { return ::EmptyClipboard() != FALSE; }

  bool SetClipboardData(uint16_t format, THandle data) override {
    return ::SetClipboardData(format, reinterpret_cast<HANDLE>(data)) != nullptr;
  }
  THandle GetClipboardData(uint16_t format) override {
    return reinterpret_cast<THandle>(::GetClipboardData(format));
  }
  bool IsClipboardFormatAvailable(uint16_t format) override {
    return ::IsClipboardFormatAvailable(format) != FALSE;
  }

 private:
  HWND owner_ = nullptr;
};

}  // namespace

TClipboardSystem& Win32Clipboard() {
  static Win32ClipboardSystem clipboard;
  return clipboard;
}

}  // namespace vestrel
