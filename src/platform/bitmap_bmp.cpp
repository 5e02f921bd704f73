// TBitmap::LoadFromStream: reads Windows bitmap files.
//
// Accepted: the OS/2 core header (12 bytes) and the Windows info headers from 40 bytes up (V4,
// V5 and the odd sizes some writers use); 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed,
// RLE8, RLE4 and bit-field data; bottom-up and top-down rows. Indexed pictures keep their
// indices and colour table; everything else becomes 24 bits per pixel.
//
// Every size is checked before anything is allocated: uncompressed pixel data must be present
// in the stream, and the runs of run-length data must fill a large picture (skips fill nothing).
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/palette.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// Run-length data can skip any number of pixels in a few bytes: pictures of more pixels than this
// are refused unless the runs in their data fill every pixel.
constexpr int64_t kMaxUnfilledRlePixels = int64_t{1} << 24;

[[noreturn]] void Invalid(const char* reason) {
  throw EInvalidGraphic(Format("Bitmap image is not valid: %s", reason));
}

uint16_t LE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t LE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void ReadExactly(TStream& stream, void* buffer, int64_t count, const char* what) {
  if (count < 0 || count > std::numeric_limits<int32_t>::max() ||
      stream.Read(buffer, static_cast<int32_t>(count)) != count)
    Invalid(what);
}

struct BmpHeader {
  int64_t file_start = 0;
  uint32_t pixel_offset = 0;
  uint32_t header_size = 0;
  int32_t width = 0;
  int32_t height = 0;  // positive: rows stored bottom-up
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kRgb;
  uint32_t colors_used = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
  bool os2_core = false;
};

// One colour channel of a bit-field pixel, widened to eight bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    while (!(m & 1)) {
      m >>= 1;
      ++shift;
    }
    while (m & 1) {
      m >>= 1;
      ++bits;
    }
  }

  // Narrow channels are shifted up; five- to seven-bit ones also repeat their top bits, so that
  // 5-6-5 white reads as 255. This is what other readers give for these files.
  uint8_t Extract(uint32_t pixel) const {
    if (!bits) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    if (bits >= 5) return static_cast<uint8_t>(v << (8 - bits) | v >> (2 * bits - 8));
    return static_cast<uint8_t>(v << (8 - bits));
  }
};

BmpHeader ReadHeaders(TStream& stream) {
  BmpHeader h;
  h.file_start = stream.Position();
  uint8_t file_header[14];
  ReadExactly(stream, file_header, 14, "file header missing");
  if (file_header[0] != 'B' || file_header[1] != 'M') Invalid("not a bitmap file");
  h.pixel_offset = LE32(file_header + 10);

  uint8_t info[124] = {};
  ReadExactly(stream, info, 4, "info header missing");
  h.header_size = LE32(info);
  if (h.header_size == 12) {
    ReadExactly(stream, info + 4, 8, "info header truncated");
    h.os2_core = true;
    h.width = LE16(info + 4);
    h.height = LE16(info + 6);
    h.bits = LE16(info + 10);
  } else {
    if (h.header_size < 40 || h.header_size > 1024) Invalid("unknown info header size");
    const uint32_t known = std::min<uint32_t>(h.header_size, sizeof info);
    ReadExactly(stream, info + 4, known - 4, "info header truncated");
    if (h.header_size > known) stream.Seek(h.header_size - known, SeekOrigin::Current);
    h.width = static_cast<int32_t>(LE32(info + 4));
    const int32_t height = static_cast<int32_t>(LE32(info + 8));
    if (height == std::numeric_limits<int32_t>::min()) Invalid("height out of range");
    h.top_down = height < 0;
    h.height = height < 0 ? -height : height;
    h.bits = LE16(info + 14);
    h.compression = LE32(info + 16);
    h.colors_used = LE32(info + 32);
    // OS/2 2.x headers (64 bytes) use 3 and 4 for encodings nobody else writes.
    if (h.header_size == 64 && h.compression >= kBitFields) Invalid("unsupported OS/2 encoding");
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
      if (h.header_size >= 52) {
        for (int i = 0; i < 3; ++i)
          h.masks[i] = LE32(info + 40 + 4 * i);
        if (h.header_size >= 56) h.masks[3] = LE32(info + 52);
      } else {
        // A plain info header is followed by the masks.
        const int count = h.compression == kAlphaBitFields ? 4 : 3;
        uint8_t masks[16];
        ReadExactly(stream, masks, 4 * count, "bit-field masks missing");
        for (int i = 0; i < count; ++i)
          h.masks[i] = LE32(masks + 4 * i);
      }
    }
  }

  if (h.width <= 0 || h.height <= 0) Invalid("width or height out of range");
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      Invalid("unsupported bits per pixel");
  }
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
      if (h.bits != 8 || h.top_down) Invalid("RLE8 needs 8 bits per pixel, bottom-up");
      break;
    case kRle4:
      if (h.bits != 4 || h.top_down) Invalid("RLE4 needs 4 bits per pixel, bottom-up");
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (h.bits != 16 && h.bits != 32) Invalid("bit fields need 16 or 32 bits per pixel");
      break;
    default:
      Invalid("unsupported compression");
  }
  if (h.compression == kRgb && h.bits == 16) {
    h.masks[0] = 0x7C00;
    h.masks[1] = 0x03E0;
    h.masks[2] = 0x001F;
  } else if (h.compression == kRgb && h.bits == 32) {
    h.masks[0] = 0xFF0000;
    h.masks[1] = 0x00FF00;
    h.masks[2] = 0x0000FF;
  }
  return h;
}

std::vector<TPaletteEntry> ReadColorTable(TStream& stream, const BmpHeader& h) {
  if (h.bits > 8) return {};
  const uint32_t full = 1u << h.bits;
  const uint32_t count = h.colors_used == 0 || h.colors_used > full ? full : h.colors_used;
  const int entry_size = h.os2_core ? 3 : 4;
  std::vector<uint8_t> raw(static_cast<size_t>(count) * entry_size);
  ReadExactly(stream, raw.data(), static_cast<int64_t>(raw.size()), "colour table truncated");
  std::vector<TPaletteEntry> colors(full);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.data() + static_cast<size_t>(i) * entry_size;
    colors[i] = TPaletteEntry{p[2], p[1], p[0], 0};
  }
  return colors;
}

TPixelFormat OutputFormat(const BmpHeader& h) {
  switch (h.bits) {
    case 1:
      return TPixelFormat::pf1bit;
    case 4:
      return TPixelFormat::pf4bit;
    case 8:
      return TPixelFormat::pf8bit;
    default:
      return TPixelFormat::pf24bit;
  }
}

int64_t StoredRowBytes(const BmpHeader& h) {
  return (int64_t{h.width} * h.bits + 31) / 32 * 4;
}

bool IsRunLength(const BmpHeader& h) {
  return h.compression == kRle8 || h.compression == kRle4;
}

// Refuses uncompressed pictures whose pixel data the stream cannot hold, before anything is
// allocated. The row size times the height may pass 64 bits: it is compared by division.
void CheckPixelData(const BmpHeader& h, int64_t available) {
  if (available <= 0) Invalid("pixel data missing");
  if (!IsRunLength(h) && StoredRowBytes(h) > available / h.height) Invalid("pixel data truncated");
}

// Copies stored rows (each padded to four bytes) into the bitmap, widening packed pixels.
void ReadUncompressed(TStream& stream, const BmpHeader& h, TBitmap& bitmap) {
  const int64_t stored_row = StoredRowBytes(h);
  std::vector<uint8_t> row(static_cast<size_t>(stored_row));
  const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]);
  const int64_t packed_bytes = (int64_t{h.width} * h.bits + 7) / 8;
  for (int32_t i = 0; i < h.height; ++i) {
    ReadExactly(stream, row.data(), stored_row, "pixel data truncated");
    uint8_t* out = bitmap.ScanLine(h.top_down ? i : h.height - 1 - i);
    if (h.bits <= 8 || h.bits == 24) {
      std::memcpy(out, row.data(), static_cast<size_t>(packed_bytes));
      continue;
    }
    const int step = h.bits / 8;
    for (int32_t x = 0; x < h.width; ++x) {
      const uint8_t* p = row.data() + static_cast<size_t>(x) * step;
      const uint32_t pixel = step == 2 ? LE16(p) : LE32(p);
      out[3 * x] = blue.Extract(pixel);
      out[3 * x + 1] = green.Extract(pixel);
      out[3 * x + 2] = red.Extract(pixel);
    }
  }
}

// Decodes RLE8 or RLE4 data into the indices of bitmap, or only counts when bitmap is null;
// returns the number of pixels the runs fill. Pixels the data skips or never reaches are not
// filled and keep index 0. Runs are clipped at the end of their row, and the column never moves
// past it; data that ends early leaves the rest as it is.
int64_t DecodeRunLength(const std::vector<uint8_t>& data, const BmpHeader& h, TBitmap* bitmap) {
  const bool four = h.compression == kRle4;
  auto put = [&](int64_t x, int64_t y, uint8_t index) {
    uint8_t* row = bitmap->ScanLine(static_cast<int32_t>(h.height - 1 - y));
    if (!four) {
      row[x] = index;
    } else if (x % 2) {
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0xF0) | (index & 0x0F));
    } else {
      row[x / 2] = static_cast<uint8_t>((row[x / 2] & 0x0F) | index << 4);
    }
  };
  auto nibble = [four](int k, uint8_t byte) {
    return four ? static_cast<uint8_t>(k % 2 ? byte & 0x0F : byte >> 4) : byte;
  };

  int64_t filled = 0;
  size_t at = 0;
  int64_t x = 0, y = 0;  // x stays within 0 .. width; y counts stored rows, bottom row first
  while (at + 1 < data.size() && y < h.height) {
    const uint8_t count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      const int64_t n = std::min<int64_t>(count, h.width - x);
      if (bitmap)
        for (int k = 0; k < n; ++k)
          put(x + k, y, nibble(k, value));
      x += n;
      filled += n;
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta: skips pixels, fills none
      if (at + 1 >= data.size()) break;
      x = std::min<int64_t>(x + data[at], h.width);
      y += data[at + 1];
      at += 2;
    } else {  // absolute run of value pixels, padded to a 16-bit boundary
      const size_t bytes = four ? (value + 1u) / 2 : value;
      if (at + bytes > data.size()) break;
      const int64_t n = std::min<int64_t>(value, h.width - x);
      if (bitmap)
        for (int k = 0; k < n; ++k)
          put(x + k, y, nibble(k, data[at + (four ? k / 2 : k)]));
      x += n;
      filled += n;
      at += (bytes + 1) & ~size_t{1};
    }
  }
  return filled;
}

void ReadRunLength(TStream& stream, const BmpHeader& h, TBitmap& image) {
  const int64_t available = stream.Size() - stream.Position();
  std::vector<uint8_t> data(static_cast<size_t>(available));
  ReadExactly(stream, data.data(), available, "pixel data truncated");
  const int64_t pixels = int64_t{h.width} * h.height;
  if (pixels > kMaxUnfilledRlePixels) {
    const int64_t filled = DecodeRunLength(data, h, nullptr);
    if (filled < pixels)
      throw EInvalidGraphic(
          Format("Bitmap image is not valid: run-length data fills %lld of %d x %d pixels",
                 static_cast<long long>(filled), h.width, h.height));
  }
  image.SetSize(h.width, h.height);
  DecodeRunLength(data, h, &image);
}

}  // namespace

void TBitmap::LoadFromStream(TStream& stream) {
  const BmpHeader h = ReadHeaders(stream);
  std::vector<TPaletteEntry> colors = ReadColorTable(stream, h);
  if (h.pixel_offset != 0) stream.SetPosition(h.file_start + h.pixel_offset);
  CheckPixelData(h, stream.Size() - stream.Position());

  // Decode into a fresh bitmap so that a failure leaves this one as it was; it then hands over
  // its pixels without a copy.
  TBitmap image;
  image.SetPixelFormat(OutputFormat(h));
  if (!colors.empty()) image.ColorTable() = colors;
  if (IsRunLength(h)) {
    ReadRunLength(stream, h, image);
  } else {
    image.SetSize(h.width, h.height);
    ReadUncompressed(stream, h, image);
  }
  format_ = image.format_;
  width_ = image.width_;
  height_ = image.height_;
  row_bytes_ = image.row_bytes_;
  pixels_.swap(image.pixels_);
  colors_.swap(image.colors_);
  DeletePalette(palette_);
  palette_ = 0;
  Changed();
}

}  // namespace vestrel
