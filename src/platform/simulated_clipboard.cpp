#include "platform/simulated_clipboard.h"

#include <new>

namespace vestrel {

namespace {
// The program's clipboard window; not one of the simulated window system's windows.
constexpr HWnd kOwnerWindow = 0x0000C1B0;
}  // namespace

TSimulatedClipboard::~TSimulatedClipboard() {
  FreeContent();
}

void TSimulatedClipboard::FreeContent() {
  const std::map<uint16_t, THandle> content = std::move(content_);
  content_.clear();
  for (const auto& [format, data] : content)
    FreeClipboardData(*this, format, data);
}

THandle TSimulatedClipboard::GlobalAlloc(size_t size) {
  if (failing_ == TCall::GlobalAlloc) return 0;
  std::vector<char> block;
  try {
    block.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  const THandle handle = next_block_++;
  blocks_[handle] = std::move(block);
  return handle;
}

void* TSimulatedClipboard::GlobalLock(THandle memory) {
  const auto found = blocks_.find(memory);
  return found == blocks_.end() ? nullptr : found->second.data();
}

size_t TSimulatedClipboard::GlobalSize(THandle memory) {
  const auto found = blocks_.find(memory);
  return found == blocks_.end() ? 0 : found->second.size();
}

void TSimulatedClipboard::GlobalFree(THandle memory) {
  blocks_.erase(memory);
}

HWnd TSimulatedClipboard::ClipboardOwner() {
  return failing_ == TCall::ClipboardOwner ? 0 : kOwnerWindow;
}

bool TSimulatedClipboard::OpenClipboard(HWnd owner) {
  if (open_ || failing_ == TCall::OpenClipboard) return false;
  open_ = true;
  opened_for_ = owner;
  return true;
}

bool TSimulatedClipboard::EmptyClipboard() {
  if (!open_ || failing_ == TCall::EmptyClipboard) return false;
  FreeContent();
  owner_ = opened_for_;
  return true;
}

bool TSimulatedClipboard::SetClipboardData(uint16_t format, THandle data) {
  if (!open_ || owner_ == 0 || owner_ != opened_for_ || data == 0 || failing_ == TCall::SetData ||
      (refused_format_ != 0 && format == refused_format_))
    return false;
  const auto old = content_.find(format);
  if (old != content_.end() && old->second != data) FreeClipboardData(*this, format, old->second);
  content_[format] = data;
  return true;
}

THandle TSimulatedClipboard::GetClipboardData(uint16_t format) {
  if (!open_) return 0;
  const auto found = content_.find(format);
  return found == content_.end() ? 0 : found->second;
}

bool TSimulatedClipboard::IsClipboardFormatAvailable(uint16_t format) {
  return content_.count(format) != 0;
}

}  // namespace vestrel
