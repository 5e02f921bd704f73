// TBitmap: a device-independent bitmap kept in the window system's layout.
//
// Rows are stored bottom-up, each padded to a multiple of four bytes, so that ScanLine(1) lies
// below ScanLine(0) in memory and the row stride is negative, as on the platform. Decoders
// write pixels through ScanLine; the Win32 side paints the same memory directly.
//
// Assign shares the pixel block, as the platform's bitmaps share their image: the copy costs
// nothing until one of the bitmaps asks for writable pixels (ScanLine, Bits, SetPixel, a
// canvas), which gives that bitmap a block of its own first. Pointers from ScanLine stay valid
// until the bitmap is resized, reformatted or assigned.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/graphic.h"
#include "platform/types.h"

namespace vestrel {

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit };

// Bits per pixel of a format; the device format is the screen's 32 bits.
int BitsPerPixel(TPixelFormat format);

class TBitmap : public TGraphic {
 public:
  // The largest pixel block a bitmap will allocate. Decoders check against it before they
  // allocate anything in proportion to a file's dimensions.
  static constexpr int64_t kMaxPixelBytes = int64_t{1} << 30;

  TBitmap();
  ~TBitmap() override;

  const char* ClassName() const override { return "TBitmap"; }

  TPixelFormat PixelFormat() const { return format_; }
  // Changing the format converts the pixels where both formats are 8, 24 or 32 bits.
  void SetPixelFormat(TPixelFormat format);

  int32_t GetWidth() override { return width_; }
  int32_t GetHeight() override { return height_; }
  void SetWidth(int32_t value) override { SetSize(value, height_); }
  void SetHeight(int32_t value) override { SetSize(width_, value); }
  // Keeps the format and the pixels of the area both sizes share; new pixels are zero.
  // Raises EInvalidGraphic when the pixels would pass kMaxPixelBytes.
  void SetSize(int32_t width, int32_t height);
  // Gives the bitmap this format and size and leaves its pixels undefined: neither kept nor
  // zeroed (a block of that size the bitmap has to itself is taken as it is); the padding at
  // the end of each row is zero. For decoders that write every pixel, on every path, before
  // the bitmap is read. Raises as SetSize does.
  void SetSizeForOverwrite(TPixelFormat format, int32_t width, int32_t height);

  // Address of row y (0 = top). Raises EInvalidGraphicOperation outside 0 .. Height - 1.
  // The writable form makes the pixel block this bitmap's own first; the const form only reads.
  uint8_t* ScanLine(int32_t y);
  const uint8_t* ScanLine(int32_t y) const;
  // Bytes of one stored row, padding included.
  int32_t RowBytes() const { return row_bytes_; }
  // The whole pixel block, bottom row first (as the window system takes it).
  uint8_t* Bits() { return WritablePixels(); }
  const uint8_t* Bits() const { return pixels_.get(); }

  // Colour table of the 1-, 4- and 8-bit formats (2, 16 or 256 entries; black when new).
  std::vector<TPaletteEntry>& ColorTable() { return colors_; }
  const std::vector<TPaletteEntry>& ColorTable() const { return colors_; }

  // A pixel as a colour, whatever the format; out-of-range coordinates read black and
  // writes to them are ignored.
  TColor GetPixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, TColor color);

  // The window-system palette shown with the bitmap; 0 when none. The bitmap takes over the
  // palette handed to SetPalette and frees it when it is replaced or the bitmap goes.
  HPalette GetPalette() override { return palette_; }
  void SetPalette(HPalette palette) override;

  // The canvas that draws into this bitmap (created on first use).
  TCanvas& Canvas();

  void Assign(TGraphic& source) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() override { return width_ == 0 || height_ == 0; }
  // Window bitmap files (.bmp): the reader accepts the usual header versions and encodings.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // The clipboard's bitmap format: a device bitmap (device_bitmap.h), with a palette for
  // bitmaps of colour indexes. Loading takes a copy of the bitmap and the palette, which stay
  // the clipboard's, and leaves the bitmap as it was when it fails; saving hands out new ones.
  void LoadFromClipboardFormat(uint16_t format, THandle data, HPalette palette) override;
  void SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) override;

 private:
  // A new pixel block; the pixels of the area both sizes share are carried over when asked,
  // the others are zero, or undefined when nothing is carried over.
  void Reallocate(TPixelFormat format, int32_t width, int32_t height, bool keep_pixels = true);
  size_t PixelBytes() const { return static_cast<size_t>(row_bytes_) * height_; }
  // The pixel block, made this bitmap's own when another bitmap shares it.
  uint8_t* WritablePixels();

  TPixelFormat format_ = TPixelFormat::pfDevice;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t row_bytes_ = 0;
  // row_bytes_ x height_ bytes from the C heap (zeroed blocks come as untouched pages); none
  // when the bitmap is empty. Shared by Assign until written.
  std::shared_ptr<uint8_t> pixels_;
  std::vector<TPaletteEntry> colors_;
  std::unique_ptr<TCanvas> canvas_;
  HPalette palette_ = 0;
};

}  // namespace vestrel
