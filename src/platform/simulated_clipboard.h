// An in-memory clipboard with counted global memory blocks. It behaves as the system's does
// where the program relies on it (emptying frees the data and passes ownership to the window
// the clipboard was opened for; without an owner, data is refused; refused data stays the
// caller's) and can be told to fail any of its calls, so that tests can check what a failure
// leaves behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/clipboard.h"

namespace vestrel {

class TSimulatedClipboard final : public TClipboardSystem {
 public:
  // The calls that can be made to fail.
  enum class TCall { None, ClipboardOwner, GlobalAlloc, OpenClipboard, EmptyClipboard, SetData };

  TSimulatedClipboard() = default;
  ~TSimulatedClipboard() override;
  TSimulatedClipboard(const TSimulatedClipboard&) = delete;
  TSimulatedClipboard& operator=(const TSimulatedClipboard&) = delete;

  // From now on the call fails (None: nothing fails).
  void SetFailingCall(TCall call) { failing_ = call; }
  // From now on SetClipboardData refuses data of this format only (0: none).
  void SetRefusedFormat(uint16_t format) { refused_format_ = format; }
  // Global memory blocks allocated and not yet freed, the clipboard's own included.
  int LiveGlobalBlocks() const { return static_cast<int>(blocks_.size()); }
  bool IsOpen() const { return open_; }

  THandle GlobalAlloc(size_t size) override;
  void* GlobalLock(THandle memory) override;
  void GlobalUnlock(THandle) override {}
  size_t GlobalSize(THandle memory) override;
  void GlobalFree(THandle memory) override;

  HWnd ClipboardOwner() override;
  bool OpenClipboard(HWnd owner) override;
  void CloseClipboard() override { open_ = false; }
  bool EmptyClipboard() override;
  bool SetClipboardData(uint16_t format, THandle data) override;
  THandle GetClipboardData(uint16_t format) override;
  bool IsClipboardFormatAvailable(uint16_t format) override;

 private:
  void FreeContent();

  TCall failing_ = TCall::None;
  uint16_t refused_format_ = 0;
  std::map<THandle, std::vector<char>> blocks_;
  THandle next_block_ = 0x4000;
  bool open_ = false;
  HWnd opened_for_ = 0;
  HWnd owner_ = 0;
  std::map<uint16_t, THandle> content_;
};

}  // namespace vestrel
