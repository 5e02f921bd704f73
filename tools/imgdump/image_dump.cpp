#include "image_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#include "imaging/uImgUtils.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, FileCloser>;

// A read-only stream over an open regular file.
class TFileReadStream : public TStream {
 public:
  explicit TFileReadStream(std::FILE* file) : file_(file) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
  }
  int32_t Write(const void*, int32_t) override {
    throw EStreamError("Can't write to a file opened for reading");
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override {
    const int whence = origin == SeekOrigin::Beginning ? SEEK_SET
                       : origin == SeekOrigin::End     ? SEEK_END
                                                       : SEEK_CUR;
#ifdef _WIN32
    _fseeki64(file_, offset, whence);
    return _ftelli64(file_);
#else
    fseeko(file_, static_cast<off_t>(offset), whence);
    return ftello(file_);
#endif
  }

 private:
  std::FILE* file_;
};

// The bytes of a file, read into memory that is not zeroed first.
struct TFileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
};

// A regular file of the size given in one read, anything else (a pipe, a device) in portions
// until its end.
TFileBytes ReadRest(std::FILE* file, bool regular, size_t size) {
  TFileBytes bytes;
  if (regular) {
    bytes.data.reset(new uint8_t[size]);
    bytes.size = std::fread(bytes.data.get(), 1, size, file);
    return bytes;
  }
  size_t capacity = 0;
  for (size_t got = 1; got > 0; bytes.size += got) {
    if (bytes.size == capacity) {
      capacity = std::max<size_t>(capacity * 2, size_t{1} << 20);
      std::unique_ptr<uint8_t[]> larger(new uint8_t[capacity]);
      std::copy(bytes.data.get(), bytes.data.get() + bytes.size, larger.get());
      bytes.data = std::move(larger);
    }
    got = std::fread(bytes.data.get() + bytes.size, 1, capacity - bytes.size, file);
  }
  return bytes;
}

// Pieces per batch (a system's limit for one gathering write is at least this many), and the
// room for converted rows of a batch.
constexpr size_t kMaxBatch = 1024;
constexpr size_t kConvertedBytes = size_t{256} << 10;

void PutLE32(uint8_t* out, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out[k] = static_cast<uint8_t>(v >> (8 * k));
}

}  // namespace

void DecodeImage(TStream& stream, TBitmap& bitmap) {
  if (!LoadImageToBitmap(stream, bitmap)) throw Exception("Unknown image format");
}

void DecodeImageFile(const std::string& path, TBitmap& bitmap) {
  TFile file(std::fopen(path.c_str(), "rb"));
  if (!file) throw Exception("Cannot open " + path + ": " + std::strerror(errno));
  std::error_code error;
  const bool regular = std::filesystem::is_regular_file(path, error);
  const uintmax_t size = regular ? std::filesystem::file_size(path, error) : 0;
  if (regular && !error) {
    // The JPEG graphic keeps its own copy of the file's bytes: it reads them from the file in
    // one read, rather than from a copy held here as well.
    TFileReadStream stream(file.get());
    if (DetectImageFormat(stream) == TImageFormat::ifJpeg) {
      DecodeImage(stream, bitmap);
      if (std::ferror(file.get())) throw Exception("Cannot read " + path);
      return;
    }
    stream.SetPosition(0);
  }
  const TFileBytes bytes = ReadRest(file.get(), regular && !error, static_cast<size_t>(size));
  if (std::ferror(file.get())) throw Exception("Cannot read " + path);
  TReadOnlyMemoryStream stream(bytes.data.get(), static_cast<int64_t>(bytes.size));
  DecodeImage(stream, bitmap);
}

bool WriteDump(TBitmap& bitmap, const TDumpSink& sink) {
  const int32_t width = bitmap.Width();
  const int32_t height = bitmap.Height();
  uint8_t header[8];
  PutLE32(header, static_cast<uint32_t>(width));
  PutLE32(header + 4, static_cast<uint32_t>(height));
  std::vector<TDumpPiece> batch{{header, sizeof header}};
  const size_t row_size = static_cast<size_t>(width) * 3;
  if (width == 0) return sink(batch.data(), batch.size());

  const TPixelFormat format = bitmap.PixelFormat();
  const bool direct = format == TPixelFormat::pf24bit;
  // Rows other than 24-bit ones are converted into room for a batch of them. (The first batch
  // holds the header too, and a row fewer.)
  const size_t batch_rows =
      direct ? kMaxBatch : std::clamp<size_t>(kConvertedBytes / row_size, 1, kMaxBatch);
  std::vector<uint8_t> converted(direct ? 0 : batch_rows * row_size);
  const std::vector<TPaletteEntry>& colors = bitmap.ColorTable();
  size_t rows_in_batch = 0;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* pixels = std::as_const(bitmap).ScanLine(y);
    if (!direct) {
      uint8_t* row = &converted[rows_in_batch * row_size];
      for (int32_t x = 0; x < width; ++x) {
        TPaletteEntry entry;
        if (format == TPixelFormat::pf8bit) {
          entry = colors[pixels[x]];  // 8-bit tables have 256 entries
        } else {
          const TColor color = bitmap.GetPixel(x, y);
          entry = TPaletteEntry{GetRValue(color), GetGValue(color), GetBValue(color), 0};
        }
        row[3 * x] = entry.Blue;
        row[3 * x + 1] = entry.Green;
        row[3 * x + 2] = entry.Red;
      }
      pixels = row;
    }
    batch.push_back({pixels, row_size});
    ++rows_in_batch;
    if (batch.size() >= batch_rows || y == height - 1) {
      if (!sink(batch.data(), batch.size())) return false;
      batch.clear();
      rows_in_batch = 0;
    }
  }
  return true;
}

std::vector<uint8_t> DumpBitmap(TBitmap& bitmap) {
  std::vector<uint8_t> out;
  WriteDump(bitmap, [&](const TDumpPiece* pieces, size_t count) {
    for (size_t i = 0; i < count; ++i)
      out.insert(out.end(), pieces[i].data, pieces[i].data + pieces[i].size);
    return true;
  });
  return out;
}

std::vector<uint8_t> DumpImageFile(const std::string& path) {
  TBitmap bitmap;
  DecodeImageFile(path, bitmap);
  return DumpBitmap(bitmap);
}

}  // namespace vestrel
