#include "platform/bitmap.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/device_bitmap.h"
#include "platform/exceptions.h"
#include "platform/palette.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

int ColorCount(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit:
      return 2;
    case TPixelFormat::pf4bit:
      return 16;
    case TPixelFormat::pf8bit:
      return 256;
    default:
      return 0;
  }
}

int64_t StoredRowBytes(TPixelFormat format, int32_t width) {
  return (static_cast<int64_t>(width) * BitsPerPixel(format) + 31) / 32 * 4;
}

uint8_t NearestIndex(const std::vector<TPaletteEntry>& colors, TColor color) {
  int best = 0;
  int64_t best_distance = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < colors.size(); ++i) {
    const int dr = colors[i].Red - GetRValue(color);
    const int dg = colors[i].Green - GetGValue(color);
    const int db = colors[i].Blue - GetBValue(color);
    const int64_t distance = dr * dr + dg * dg + db * db;
    if (distance < best_distance) {
      best_distance = distance;
      best = static_cast<int>(i);
    }
  }
  return static_cast<uint8_t>(best);
}

// A pixel block of size bytes, copied from source, else zeroed unless its content is left
// undefined. Zeroed blocks come as fresh pages where the heap has none to reuse (calloc hands
// large blocks out that way), so zeroing costs nothing until a page is written; a reused block
// costs a pass over its memory, which a block left undefined saves.
enum class TNewPixels { kZeroed, kUndefined };
std::shared_ptr<uint8_t> AllocatePixels(size_t size, const uint8_t* source = nullptr,
                                        TNewPixels content = TNewPixels::kZeroed) {
  if (size == 0) return nullptr;
#ifdef __linux__
  // Large pictures take large pages where the system offers them: a fraction of the page faults
  // while the picture is first written.
  constexpr size_t kLargePageBlock = size_t{32} << 20;
  if (size >= kLargePageBlock) {
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw EOutOfMemory();
    madvise(block, size, MADV_HUGEPAGE);
    if (source) std::memcpy(block, source, size);
    return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(block),
                                    [size](uint8_t* p) { munmap(p, size); });
  }
#endif
  void* block =
      source || content == TNewPixels::kUndefined ? std::malloc(size) : std::calloc(size, 1);
  if (block == nullptr) throw EOutOfMemory();
  if (source) std::memcpy(block, source, size);
  return std::shared_ptr<uint8_t>(static_cast<uint8_t*>(block), [](uint8_t* p) { std::free(p); });
}

void PutLE16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLE32(uint8_t* p, uint32_t v) {
  PutLE16(p, v);
  PutLE16(p + 2, v >> 16);
}

}  // namespace

int BitsPerPixel(TPixelFormat format) {
  switch (format) {
    case TPixelFormat::pf1bit:
      return 1;
    case TPixelFormat::pf4bit:
      return 4;
    case TPixelFormat::pf8bit:
      return 8;
    case TPixelFormat::pf15bit:
    case TPixelFormat::pf16bit:
      return 16;
    case TPixelFormat::pf24bit:
      return 24;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit:
      return 32;
  }
  return 32;
}

TBitmap::TBitmap() = default;
TBitmap::~TBitmap() {
  DeletePalette(palette_);
}

void TBitmap::SetPalette(HPalette palette) {
  if (palette == palette_) return;
  DeletePalette(palette_);
  palette_ = palette;
  SetPaletteModified(true);
  Changed();
}

void TBitmap::Reallocate(TPixelFormat format, int32_t width, int32_t height, bool keep_pixels) {
  if (width < 0 || height < 0) throw EInvalidGraphic("Invalid bitmap dimensions");
  const int64_t row_bytes = StoredRowBytes(format, width);
  if (height != 0 && row_bytes > kMaxPixelBytes / height)
    throw EInvalidGraphic(Format("Bitmap of %d x %d pixels is too large", width, height));
  std::shared_ptr<uint8_t> pixels =
      AllocatePixels(static_cast<size_t>(row_bytes * height), nullptr,
                     keep_pixels ? TNewPixels::kZeroed : TNewPixels::kUndefined);
  std::vector<TPaletteEntry> colors = colors_;
  colors.resize(static_cast<size_t>(ColorCount(format)));

  // Carry over the pixels both sizes and formats share.
  TBitmap old_image;
  old_image.format_ = format_;
  old_image.width_ = width_;
  old_image.height_ = height_;
  old_image.row_bytes_ = row_bytes_;
  old_image.pixels_ = std::move(pixels_);
  old_image.colors_.swap(colors_);

  format_ = format;
  width_ = width;
  height_ = height;
  row_bytes_ = static_cast<int32_t>(row_bytes);
  pixels_ = std::move(pixels);
  colors_.swap(colors);

  if (!keep_pixels) return;
  const int32_t shared_width = std::min(width_, old_image.width_);
  const int32_t shared_height = std::min(height_, old_image.height_);
  if (shared_width <= 0 || shared_height <= 0) return;
  if (old_image.format_ == format_) {
    const size_t bytes = static_cast<size_t>(StoredRowBytes(format_, shared_width));
    for (int32_t y = 0; y < shared_height; ++y)
      std::memcpy(ScanLine(y), std::as_const(old_image).ScanLine(y),
                  std::min<size_t>(bytes, row_bytes_));
  } else {
    for (int32_t y = 0; y < shared_height; ++y)
      for (int32_t x = 0; x < shared_width; ++x)
        SetPixel(x, y, old_image.GetPixel(x, y));
  }
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format != format_) {
    Reallocate(format, width_, height_);
    Changed();
  }
}

void TBitmap::SetSize(int32_t width, int32_t height) {
  if (width != width_ || height != height_) {
    Reallocate(format_, width, height);
    Changed();
  }
}

void TBitmap::SetSizeForOverwrite(TPixelFormat format, int32_t width, int32_t height) {
  const bool same_shape = format == format_ && width == width_ && height == height_;
  if (!same_shape || pixels_.use_count() > 1) {
    Reallocate(format, width, height, false);
    if (!same_shape) Changed();
  }
  // The bytes that pad each row to whole words are no pixel anyone writes: they are zero, as
  // in every bitmap.
  const size_t used = static_cast<size_t>((int64_t{width_} * BitsPerPixel(format_) + 7) / 8);
  if (used < static_cast<size_t>(row_bytes_))
    for (int32_t y = 0; y < height_; ++y)
      std::memset(pixels_.get() + static_cast<size_t>(y) * row_bytes_ + used, 0, row_bytes_ - used);
}

uint8_t* TBitmap::WritablePixels() {
  if (pixels_.use_count() > 1) pixels_ = AllocatePixels(PixelBytes(), pixels_.get());
  return pixels_.get();
}

const uint8_t* TBitmap::ScanLine(int32_t y) const {
  if (y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return pixels_.get() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(row_bytes_);
}

uint8_t* TBitmap::ScanLine(int32_t y) {
  if (y < 0 || y >= height_) throw EInvalidGraphicOperation("Scan line index out of range");
  return WritablePixels() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(row_bytes_);
}

TColor TBitmap::GetPixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return clBlack;
  const uint8_t* row = ScanLine(y);
  auto indexed = [&](unsigned index) {
    if (index >= colors_.size()) return clBlack;
    const TPaletteEntry& e = colors_[index];
    return RGB(e.Red, e.Green, e.Blue);
  };
  switch (format_) {
    case TPixelFormat::pf1bit:
      return indexed((row[x / 8] >> (7 - x % 8)) & 1);
    case TPixelFormat::pf4bit:
      return indexed((row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F);
    case TPixelFormat::pf8bit:
      return indexed(row[x]);
    case TPixelFormat::pf15bit: {
      // Five bits to eight as the system widens them: the top bits repeated below.
      const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
      const auto widen = [](unsigned five) { return static_cast<uint8_t>(five << 3 | five >> 2); };
      return RGB(widen(v >> 10 & 31), widen(v >> 5 & 31), widen(v & 31));
    }
    case TPixelFormat::pf16bit: {
      const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
      return RGB(static_cast<uint8_t>((v >> 11 & 31) * 255 / 31),
                 static_cast<uint8_t>((v >> 5 & 63) * 255 / 63),
                 static_cast<uint8_t>((v & 31) * 255 / 31));
    }
    case TPixelFormat::pf24bit:
      return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit:
      return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
  }
  return clBlack;
}

void TBitmap::SetPixel(int32_t x, int32_t y, TColor color) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* row = ScanLine(y);
  const uint8_t r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  switch (format_) {
    case TPixelFormat::pf1bit: {
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
      row[x / 8] = NearestIndex(colors_, color) ? (row[x / 8] | bit) : (row[x / 8] & ~bit);
      break;
    }
    case TPixelFormat::pf4bit: {
      const uint8_t index = NearestIndex(colors_, color);
      row[x / 2] = x % 2 ? static_cast<uint8_t>((row[x / 2] & 0xF0) | index)
                         : static_cast<uint8_t>((row[x / 2] & 0x0F) | index << 4);
      break;
    }
    case TPixelFormat::pf8bit:
      row[x] = NearestIndex(colors_, color);
      break;
    case TPixelFormat::pf15bit:
      PutLE16(row + 2 * x, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
      break;
    case TPixelFormat::pf16bit:
      PutLE16(row + 2 * x, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
      break;
    case TPixelFormat::pf24bit:
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
      break;
    case TPixelFormat::pfDevice:
    case TPixelFormat::pf32bit:
      row[4 * x] = b;
      row[4 * x + 1] = g;
      row[4 * x + 2] = r;
      row[4 * x + 3] = 0;
      break;
  }
}

TCanvas& TBitmap::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Assign(TGraphic& source) {
  if (&source == this) return;
  if (auto* bitmap = dynamic_cast<TBitmap*>(&source)) {
    format_ = bitmap->format_;
    width_ = bitmap->width_;
    height_ = bitmap->height_;
    row_bytes_ = bitmap->row_bytes_;
    pixels_ = bitmap->pixels_;
    colors_ = bitmap->colors_;
    DeletePalette(palette_);
    palette_ = CopyPalette(bitmap->palette_);
    Changed();
    return;
  }
  TGraphic::Assign(source);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  // Nearest-neighbour scaling of this bitmap into rect, clipped to the target.
  TBitmap& target = canvas.Target();
  if (GetEmpty() || rect.Width() <= 0 || rect.Height() <= 0) return;
  const int32_t top = std::max(rect.Top, 0), bottom = std::min(rect.Bottom, target.Height());
  const int32_t left = std::max(rect.Left, 0), right = std::min(rect.Right, target.Width());
  for (int32_t y = top; y < bottom; ++y) {
    const int32_t sy = static_cast<int32_t>(int64_t{y - rect.Top} * height_ / rect.Height());
    for (int32_t x = left; x < right; ++x) {
      const int32_t sx = static_cast<int32_t>(int64_t{x - rect.Left} * width_ / rect.Width());
      target.SetPixel(x, y, GetPixel(sx, sy));
    }
  }
}

void TBitmap::SaveToStream(TStream& stream) {
  // BITMAPFILEHEADER (14 bytes) + BITMAPINFOHEADER (40 bytes) + colour table + rows.
  const int bits = BitsPerPixel(format_);
  const uint32_t colors = static_cast<uint32_t>(colors_.size());
  const uint32_t header_bytes = 14 + 40 + 4 * colors;
  const uint32_t image_bytes = static_cast<uint32_t>(PixelBytes());
  uint8_t header[54] = {};
  header[0] = 'B';
  header[1] = 'M';
  PutLE32(header + 2, header_bytes + image_bytes);
  PutLE32(header + 10, header_bytes);
  PutLE32(header + 14, 40);
  PutLE32(header + 18, static_cast<uint32_t>(width_));
  PutLE32(header + 22, static_cast<uint32_t>(height_));
  PutLE16(header + 26, 1);
  PutLE16(header + 28, static_cast<uint32_t>(bits));
  PutLE32(header + 34, image_bytes);
  PutLE32(header + 46, colors);
  stream.WriteBuffer(header, sizeof header);
  for (const TPaletteEntry& e : colors_) {
    const uint8_t quad[4] = {e.Blue, e.Green, e.Red, 0};
    stream.WriteBuffer(quad, 4);
  }
  if (pixels_) stream.WriteBuffer(pixels_.get(), static_cast<int32_t>(image_bytes));
}

void TBitmap::LoadFromClipboardFormat(uint16_t format, THandle data, HPalette palette) {
  if (format != kCfBitmap || data == 0) throw EInvalidGraphic("Unsupported clipboard format");
  TBitmap picture;
  if (!ReadDeviceBitmap(data, palette, picture))
    throw EInvalidGraphic("Cannot read the clipboard's bitmap");
  // The palette stays the clipboard's: the bitmap keeps a copy.
  picture.palette_ = CopyPalette(palette);
  Assign(picture);
}

void TBitmap::SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) {
  if (GetEmpty()) throw EInvalidGraphic("Cannot put an empty bitmap on the clipboard");
  // A bitmap of colour indexes goes with the palette that gives them their colours, so that
  // a program showing it on a palette screen shows those colours.
  HPalette colors = palette_ != 0 ? CopyPalette(palette_) : 0;
  if (colors == 0 && !colors_.empty()) colors = CreatePalette(colors_);
  const THandle device = CreateDeviceBitmap(*this, colors);
  if (device == 0) {
    DeletePalette(colors);
    throw EOutOfResources();
  }
  format = kCfBitmap;
  data = device;
  palette = colors;
}

}  // namespace vestrel
