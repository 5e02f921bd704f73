// The clipboard's bitmap as other programs see it: a bitmap put there by the program can be
// pasted as a device-independent bitmap, which the system makes from it, and a picture that
// another program put there only as a device-independent bitmap can be pasted by the program.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/clipboard.h"
#include "platform/unicode_text.h"
#include "platform/window_system.h"

namespace vestrel {
namespace {

// Holds the clipboard open for reading as another program would.
class OpenForReading {
 public:
  OpenForReading() : open_(OpenClipboard(nullptr) != FALSE) {}
  ~OpenForReading() {
    if (open_) CloseClipboard();
  }
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

// The colour of pixel (x, y) of a packed device-independent bitmap of 24 or 32 bits per pixel.
TColor DibPixel(const uint8_t* dib, int32_t x, int32_t y) {
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  const int bytes_per_pixel = header->biBitCount / 8;
  size_t offset = header->biSize + header->biClrUsed * sizeof(RGBQUAD);
  if (header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER))
    offset += 3 * sizeof(DWORD);
  const int32_t height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  const int32_t row = header->biHeight < 0 ? y : height - 1 - y;
  const size_t stride = (static_cast<size_t>(header->biWidth) * header->biBitCount + 31) / 32 * 4;
  const uint8_t* pixel = dib + offset + row * stride + x * bytes_per_pixel;
  return RGB(pixel[2], pixel[1], pixel[0]);
}

TEST(ClipboardWin32, OtherProgramsPasteTheBitmapAsADeviceIndependentOne) {
  TBitmap original;
  original.SetPixelFormat(TPixelFormat::pf8bit);
  for (int i = 0; i < 256; ++i)
    original.ColorTable()[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2),
                                static_cast<uint8_t>(255 - i), 0};
  original.SetSize(23, 7);
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 23; ++x)
      original.ScanLine(y)[x] = static_cast<uint8_t>(x * 11 + y * 3);
  TClipboard(SystemWindows().Clipboard()).Assign(original);

  OpenForReading clipboard;
  ASSERT_TRUE(clipboard.IsOpen());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_PALETTE));
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  HANDLE memory = GetClipboardData(CF_DIB);
  ASSERT_NE(memory, nullptr);
  const auto* dib = static_cast<const uint8_t*>(GlobalLock(memory));
  ASSERT_NE(dib, nullptr);
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib);
  EXPECT_EQ(header->biWidth, 23);
  EXPECT_EQ(header->biHeight < 0 ? -header->biHeight : header->biHeight, 7);
  ASSERT_TRUE(header->biBitCount == 24 || header->biBitCount == 32) << header->biBitCount;
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 23; ++x)
      EXPECT_EQ(DibPixel(dib, x, y), original.GetPixel(x, y)) << x << ", " << y;
  GlobalUnlock(memory);
}

TEST(ClipboardWin32, PastesADeviceIndependentBitmapThatAnotherProgramPutThere) {
  // 5 x 3 pixels, 24 bits, bottom-up, rows padded to 16 bytes.
  const int32_t width = 5, height = 3, stride = 16;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + stride * height);
  ASSERT_NE(memory, nullptr);
  auto* dib = static_cast<uint8_t*>(GlobalLock(memory));
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(dib, &header, sizeof header);
  uint8_t* bits = dib + sizeof header;
  std::memset(bits, 0, stride * height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* pixel = bits + (height - 1 - y) * stride + 3 * x;
      pixel[0] = static_cast<uint8_t>(10 * x);  // blue
      pixel[1] = static_cast<uint8_t>(50 * y);  // green
      pixel[2] = 200;                           // red
    }
  GlobalUnlock(memory);
  {
    OpenForReading clipboard;
    ASSERT_TRUE(clipboard.IsOpen());
    EmptyClipboard();
    ASSERT_NE(SetClipboardData(CF_DIB, memory), nullptr);
  }

  TBitmap pasted;
  TClipboard(SystemWindows().Clipboard()).AssignTo(pasted);
  ASSERT_EQ(pasted.Width(), width);
  ASSERT_EQ(pasted.Height(), height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      EXPECT_EQ(pasted.GetPixel(x, y),
                RGB(200, static_cast<uint8_t>(50 * y), static_cast<uint8_t>(10 * x)))
          << x << ", " << y;
}

TEST(ClipboardWin32, TheAnsiTextHasAQuestionMarkForEachCharacterTheCodePageLacks) {
  // No best fit: "∞" as "8" or "Ł" as "L" would be another text, where "?" shows a loss.
  if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not 1252";
  struct Case {
    std::string text;
    std::string ansi;
  } cases[] = {
      {"\xC5\x81 \xE2\x88\x9E \xD0\x96 \xE4\xBE\x8B \xE2\x89\xA0 \xF0\x9F\x98\x80",
       "? ? ? ? ? ?"},  // Ł ∞ Ж 例 ≠ and an emoji
      {"K\xC3\xA4"
       "fer \xE2\x82\xAC \xE2\x80\x9E\r\n",
       "K\xE4"
       "fer \x80 \x84\r\n"},  // what the code page holds, byte for byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi);
    EXPECT_EQ(Utf8ToAnsi(c.text), c.ansi);
    TClipboard(SystemWindows().Clipboard()).SetAsUnicodeText(c.text);
    OpenForReading clipboard;
    ASSERT_TRUE(clipboard.IsOpen());
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), c.ansi);
    GlobalUnlock(ansi);
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), Utf8ToUtf16(c.text));
    GlobalUnlock(wide);
  }
}

}  // namespace
}  // namespace vestrel
