// The clipboard: the window system's calls (TClipboardSystem, one per call of the system) and
// the class library's clipboard object on top of them (TClipboard), which puts text and
// pictures there and takes them back.
//
// What the clipboard object does with the calls (the order, what is prepared before the
// clipboard is emptied, what is freed when a call fails) is portable and tested against the
// simulated clipboard; the Windows build forwards each call to the real clipboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

namespace vestrel {

class TGraphic;

// Clipboard formats, by the system's numbers.
constexpr uint16_t kCfText = 1;          // ANSI text in global memory, ending in a zero
constexpr uint16_t kCfBitmap = 2;        // a device bitmap (device_bitmap.h)
constexpr uint16_t kCfDib = 8;           // a device-independent bitmap in global memory
constexpr uint16_t kCfPalette = 9;       // the palette that goes with the bitmap
constexpr uint16_t kCfUnicodeText = 13;  // UTF-16 text in global memory, ending in a zero

class TClipboardSystem {
 public:
  virtual ~TClipboardSystem() = default;

  // Movable global memory, the clipboard's carrier for data in memory formats. GlobalAlloc
  // answers 0 when none can be had, GlobalLock nullptr when the block cannot be locked.
  virtual THandle GlobalAlloc(size_t size) = 0;
  virtual void* GlobalLock(THandle memory) = 0;
  virtual void GlobalUnlock(THandle memory) = 0;
  virtual size_t GlobalSize(THandle memory) = 0;
  virtual void GlobalFree(THandle memory) = 0;

  // The program's own (invisible) window that owns what the program puts on the clipboard,
  // made at the first call; 0 when it cannot be made.
  virtual HWnd ClipboardOwner() = 0;
  // Opens the clipboard for owner (0: for reading only), waiting a little when another
  // program holds it; false when it stays closed.
  virtual bool OpenClipboard(HWnd owner) = 0;
  virtual void CloseClipboard() = 0;
  // Frees the clipboard's data and makes the window it was opened for its owner. Putting data
  // on it fails afterwards when that window was 0.
  virtual bool EmptyClipboard() = 0;
  // Hands data to the open clipboard, which owns and frees it from then on; on failure (false)
  // it is still the caller's.
  virtual bool SetClipboardData(uint16_t format, THandle data) = 0;
  // The data in format, which stays the clipboard's; 0 when it holds none. The system makes
  // some formats from others (a device-independent bitmap from a bitmap, for instance).
  virtual THandle GetClipboardData(uint16_t format) = 0;
  virtual bool IsClipboardFormatAvailable(uint16_t format) = 0;
};

// Frees clipboard data of format that the clipboard did not take (or, for the simulated
// clipboard, that it lets go of): a device bitmap or a palette for the bitmap and palette
// formats, global memory for the others. 0 is ignored.
void FreeClipboardData(TClipboardSystem& system, uint16_t format, THandle data);

class TClipboard {
 public:
  explicit TClipboard(TClipboardSystem& system) : system_(system) {}

  // Replaces the clipboard's content with text in the ANSI text format (the characters and one
  // terminating zero). Everything that can fail before the clipboard is emptied (the owner
  // window, the memory, opening, emptying) raises Exception and leaves the clipboard as it
  // was. Once emptied, the clipboard may still refuse a format: what it held is gone then,
  // and the Exception says what it holds now ("The clipboard refused the ANSI text; it is now
  // empty", or "...; it now holds only the Unicode text").
  void SetAsText(const std::string& text);
  // The clipboard's ANSI text up to its terminating zero (never past its block); empty when it
  // holds none.
  std::string AsText();
  // Replaces the clipboard's content with text (UTF-8) in the Unicode text format, exactly, and
  // in the ANSI text format as its ANSI form (Utf8ToAnsi), under the same rule as SetAsText.
  void SetAsUnicodeText(const std::string& text);
  // The clipboard's Unicode text (in UTF-8) up to its terminating zero, never past its block;
  // empty when it holds none.
  std::string AsUnicodeText();

  bool HasFormat(uint16_t format);

  // Replaces the clipboard's content with graphic in its clipboard format, with its palette
  // when it has one, under the same rule as SetAsText.
  void Assign(TGraphic& graphic);
  // Loads the clipboard's bitmap, with its palette when there is one, into graphic; raises
  // EInvalidGraphic "Unsupported clipboard format" when the clipboard holds no bitmap.
  void AssignTo(TGraphic& graphic);

 private:
  struct TItem {
    uint16_t Format;
    THandle Data;
  };
  // Empties the clipboard and hands it the items in order (all of them are the clipboard's or
  // freed afterwards); raises when the clipboard cannot be opened or emptied, and, naming what
  // it kept, when it refuses an item.
  void Replace(HWnd owner, TItem* items, size_t count);
  // A global memory block holding size bytes of data; raises EOutOfMemory when none can be had.
  THandle NewBlock(const void* data, size_t size);

  TClipboardSystem& system_;
};

}  // namespace vestrel
