#include "platform/clipboard.h"

#include <cstring>

#include "platform/device_bitmap.h"
#include "platform/exceptions.h"
#include "platform/graphic.h"
#include "platform/palette.h"
#include "platform/unicode_text.h"

namespace vestrel {

namespace {

// Closes the clipboard on every path.
class TOpenClipboard {
 public:
  explicit TOpenClipboard(TClipboardSystem& system) : system_(system) {}
  ~TOpenClipboard() { system_.CloseClipboard(); }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;

 private:
  TClipboardSystem& system_;
};

// Global memory locked while the object lives; Data() is nullptr when it could not be locked.
class TLockedMemory {
 public:
  TLockedMemory(TClipboardSystem& system, THandle memory)
      : system_(system), memory_(memory), data_(system.GlobalLock(memory)) {}
  ~TLockedMemory() {
    if (data_ != nullptr) system_.GlobalUnlock(memory_);
  }
  TLockedMemory(const TLockedMemory&) = delete;
  TLockedMemory& operator=(const TLockedMemory&) = delete;
  void* Data() const { return data_; }

 private:
  TClipboardSystem& system_;
  THandle memory_;
  void* data_;
};

void OpenOrRaise(TClipboardSystem& system, HWnd owner) {
  if (!system.OpenClipboard(owner)) throw Exception("Cannot open clipboard");
}

HWnd OwnerOrRaise(TClipboardSystem& system) {
  // Opened without an owner, emptying the clipboard leaves it without one and putting data on
  // it then fails: the content would be lost.
  const HWnd owner = system.ClipboardOwner();
  if (owner == 0) throw Exception("Cannot create the clipboard window");
  return owner;
}

// The clipboard's text in format up to its terminating zero; empty when it holds none.
template <typename Char>
std::basic_string<Char> TextBlock(TClipboardSystem& system, uint16_t format) {
  OpenOrRaise(system, 0);
  TOpenClipboard open(system);
  const THandle memory = system.GetClipboardData(format);
  if (memory == 0) return {};
  TLockedMemory locked(system, memory);
  const auto* data = static_cast<const Char*>(locked.Data());
  if (data == nullptr) return {};
  // The block may lack its terminating zero: never read past its size.
  const size_t units = system.GlobalSize(memory) / sizeof(Char);
  size_t length = 0;
  while (length < units && data[length] != Char{})
    ++length;
  return std::basic_string<Char>(data, length);
}

}  // namespace

void FreeClipboardData(TClipboardSystem& system, uint16_t format, THandle data) {
  if (data == 0) return;
  if (format == kCfBitmap)
    DeleteDeviceBitmap(data);
  else if (format == kCfPalette)
    DeletePalette(data);
  else
    system.GlobalFree(data);
}

namespace {

// How a refusal names the format.
const char* FormatName(uint16_t format) {
  switch (format) {
    case kCfText:
      return "the ANSI text";
    case kCfUnicodeText:
      return "the Unicode text";
    case kCfBitmap:
      return "the bitmap";
    case kCfPalette:
      return "the palette";
    default:
      return "the data";
  }
}

}  // namespace

void TClipboard::Replace(HWnd owner, TItem* items, size_t count) {
  size_t handed = 0;
  bool emptied = false;
  try {
    OpenOrRaise(system_, owner);
    TOpenClipboard open(system_);
    if (!system_.EmptyClipboard()) throw Exception("Cannot open clipboard");
    emptied = true;
    for (; handed < count; ++handed)
      if (!system_.SetClipboardData(items[handed].Format, items[handed].Data)) break;
  } catch (...) {
    for (size_t i = handed; i < count; ++i)
      FreeClipboardData(system_, items[i].Format, items[i].Data);
    throw;
  }
  if (!emptied || handed == count) return;
  const uint16_t refused = items[handed].Format;
  for (size_t i = handed; i < count; ++i)
    FreeClipboardData(system_, items[i].Format, items[i].Data);
  // What the clipboard held went when it was emptied: say what it holds now.
  if (handed == 0)
    throw Exception(Format("The clipboard refused %s; it is now empty", FormatName(refused)));
  std::string accepted = FormatName(items[0].Format);
  for (size_t i = 1; i < handed; ++i)
    accepted += std::string(" and ") + FormatName(items[i].Format);
  throw Exception(Format("The clipboard refused %s; it now holds only %s", FormatName(refused),
                         accepted.c_str()));
}

THandle TClipboard::NewBlock(const void* data, size_t size) {
  const THandle memory = system_.GlobalAlloc(size);
  if (memory == 0) throw EOutOfMemory();
  TLockedMemory locked(system_, memory);
  if (locked.Data() == nullptr) {
    system_.GlobalFree(memory);
    throw EOutOfMemory();
  }
  std::memcpy(locked.Data(), data, size);
  return memory;
}

void TClipboard::SetAsText(const std::string& text) {
  const HWnd owner = OwnerOrRaise(system_);
  TItem item{kCfText, NewBlock(text.c_str(), text.size() + 1)};
  Replace(owner, &item, 1);
}

void TClipboard::SetAsUnicodeText(const std::string& text) {
  const HWnd owner = OwnerOrRaise(system_);
  const std::u16string wide = Utf8ToUtf16(text);
  const std::string ansi = Utf8ToAnsi(text);
  TItem items[2] = {{kCfUnicodeText, NewBlock(wide.c_str(), (wide.size() + 1) * sizeof(char16_t))},
                    {kCfText, 0}};
  try {
    items[1].Data = NewBlock(ansi.c_str(), ansi.size() + 1);
  } catch (...) {
    system_.GlobalFree(items[0].Data);
    throw;
  }
  Replace(owner, items, 2);
}

std::string TClipboard::AsUnicodeText() {
  return Utf16ToUtf8(TextBlock<char16_t>(system_, kCfUnicodeText));
}

std::string TClipboard::AsText() {
  return TextBlock<char>(system_, kCfText);
}

void TClipboard::Assign(TGraphic& graphic) {
  const HWnd owner = OwnerOrRaise(system_);
  uint16_t format = 0;
  THandle data = 0;
  HPalette palette = 0;
  graphic.SaveToClipboardFormat(format, data, palette);
  TItem items[] = {{format, data}, {kCfPalette, palette}};
  Replace(owner, items, palette != 0 ? 2 : 1);
}

void TClipboard::AssignTo(TGraphic& graphic) {
  OpenOrRaise(system_, 0);
  TOpenClipboard open(system_);
  // Both stay the clipboard's: the graphic copies them.
  const THandle bitmap = system_.GetClipboardData(kCfBitmap);
  if (bitmap == 0) throw EInvalidGraphic("Unsupported clipboard format");
  graphic.LoadFromClipboardFormat(kCfBitmap, bitmap, system_.GetClipboardData(kCfPalette));
}

bool TClipboard::HasFormat(uint16_t format) {
  return system_.IsClipboardFormatAvailable(format);
}

}  // namespace vestrel
