// The PNG reader (ISO/IEC 15948): the chunk walk with its CRC checks, the header and palette,
// the image data joined from its IDAT chunks and inflated, and the reconstruction of its rows
// into a 24-bit bitmap.
//
// The file is never loaded whole: chunks are read in place in the stream, and the image data is
// streamed through a block-joining stream into the inflater, one row at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "buffers/ubuf.h"

namespace vestrel {

class TStream;
class TBitmap;
class TStreamBlocksStream;
class TDecompressionStream;

// Chunk types the reader knows; every other type is ckOther.
enum class TPngChunkKind { ckOther, ckIHDR, ckIDAT, ckPLTE, ckIEND };

struct TPngChunk {
  int32_t DataPos = 0;  // stream position of the first data byte, just after the type
  int32_t Length = 0;   // the chunk's length field
  uint8_t ChunkType[4] = {};
};

// A chunk being read through its CRC.
struct TPngChunkReader : TPngChunk {
  uint32_t Crc = 0;
};

struct TPngPaletteEntry {
  uint8_t Red;
  uint8_t Green;
  uint8_t Blue;
};
static_assert(sizeof(TPngPaletteEntry) == 3, "palette entries are stored as in the file");

// The PLTE entries, in file order.
class TPngPalBuffer : public TBuffer {
 public:
  TPngPalBuffer() : TBuffer(3) { GrowDen = 4; }
  TPngPaletteEntry* Data() { return reinterpret_cast<TPngPaletteEntry*>(Block()); }
  const TPngPaletteEntry* Data() const {
    return reinterpret_cast<const TPngPaletteEntry*>(Block());
  }
  void FillElements(void* p, TFillKind kind, int32_t n) override;
};

// The reconstructed bytes of the last row read, the previous row of the next one, which is
// reconstructed over them in place.
class TPngRow : public TByteBuffer {};

// Where the interlaced walk stands.
struct TInterlacePosition {
  int32_t Pass = 1;      // 1 to 7
  int32_t PassRow = 0;   // row within the pass
  int32_t ImageRow = 0;  // the image row it lands on
};

// True when at least 8 bytes remain and they are the PNG signature; moves past what it read.
bool IsPngStream(TStream& stream);
TPngChunkKind ChunkKindOf(const uint8_t chunk_type[4]);

// Samples of one pixel; raises "Invalid Color Type" for types other than 0, 2, 3, 4 and 6.
int32_t SamplesPerPixel(uint8_t color_type);
// Bytes of a row of width pixels, bits rounded up to whole bytes.
int64_t RowBytesFor(int64_t width, uint8_t color_type, uint8_t bit_depth);
// Distance in bytes from a byte to the same byte of the pixel to its left, at least 1.
int32_t PixelBytesFor(uint8_t color_type, uint8_t bit_depth);

class TPngFile {
 public:
  TPngFile();
  ~TPngFile();
  TPngFile(const TPngFile&) = delete;
  TPngFile& operator=(const TPngFile&) = delete;

  // Attaches a stream holding a PNG from position 0 and validates the file: signature, header,
  // palette for palette images, row geometry. The first form leaves the stream with the caller,
  // the second owns it. A file that is not PNG raises "Invalid file" and detaches the stream.
  void OpenStream(TStream& stream);
  void OpenStream(std::unique_ptr<TStream> stream);
  // Drops the image data, the stream (freed if owned) and the palette.
  void CloseStream();

  // Decodes the image into bitmap, which becomes 24 bits per pixel at the image's size.
  void ConvertToBitmap(TBitmap& bitmap);
  // The same; when alpha_bitmap is given and the image has an alpha channel, the alpha
  // samples go into it (8 bits per pixel). Returns whether the colour type has alpha.
  bool ConvertWithAlpha(TBitmap& bitmap, TBitmap* alpha_bitmap);

  // The chunk walk: the first chunk after the signature, or the one after chunk. False at the
  // end of the stream and at a chunk length of 2^31 or more, past which no chunk can be found.
  bool NextChunk(bool first, TPngChunk& chunk);
  // Walks from the first chunk to the first one of kind.
  bool FindChunk(TPngChunkKind kind, TPngChunk& chunk);
  // Reading one chunk's data through its CRC; EndChunkRead skips what was not read and
  // raises "CRC32 Mismatch" when the stored CRC differs.
  void BeginChunkRead(const TPngChunk& chunk, TPngChunkReader& reader);
  void ReadChunkData(TPngChunkReader& reader, void* buffer, int32_t count);
  void EndChunkRead(TPngChunkReader& reader);
  // A big-endian 32-bit value, through reader's CRC when one is given.
  uint32_t ReadLongBE(TPngChunkReader* reader = nullptr);

  void LoadPalette();
  // Joins the first run of IDAT chunks and opens the inflater on it, once. Raises
  // EInvalidOperation unless a file was opened successfully.
  void OpenImageData();
  void ComputeGeometry();

  // The row walks: false when no row is left.
  bool NextRow(bool first, TPngRow& row, int32_t& y);
  bool NextInterlacedRow(bool first, TPngRow& row, TInterlacePosition& position);
  // Reads the row_bytes bytes of a row (row_index 0 starts an image or pass) and reconstructs
  // them into row, which then holds them. A wide row is read a portion at a time and row grows
  // with what arrives.
  void ReadRow(int32_t row_bytes, TPngRow& row, int32_t row_index);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint8_t BitDepth() const { return bit_depth_; }
  uint8_t ColorType() const { return color_type_; }
  uint8_t CompressionMethod() const { return compression_method_; }
  uint8_t FilterMethod() const { return filter_method_; }
  uint8_t InterlaceMethod() const { return interlace_method_; }
  int32_t RowBytes() const { return row_bytes_; }
  int32_t PixelBytes() const { return pixel_bytes_; }
  // Adam7 pass sizes, pass 1 to 7.
  int32_t PassColumns(int pass) const { return pass_columns_[pass - 1]; }
  int32_t PassRows(int pass) const { return pass_rows_[pass - 1]; }
  int32_t PassRowBytes(int pass) const { return pass_row_bytes_[pass - 1]; }
  // Null unless a palette was loaded.
  const TPngPalBuffer* Palette() const { return palette_.get(); }

 private:
  void Open(TStream& stream, std::unique_ptr<TStream> owned);
  // Bytes of filtered rows (filter type bytes included) that the header promises.
  int64_t FilteredBytes() const;
  void DecodeRows(TBitmap& bitmap, TBitmap* alpha_bitmap);

  TStream* stream_ = nullptr;
  std::unique_ptr<TStream> owned_stream_;
  int64_t stream_size_ = 0;
  // Set once OpenStream has validated the whole header: a file whose opening failed half-way
  // is never converted with what it left behind.
  bool opened_ = false;

  int32_t width_ = 0;
  int32_t height_ = 0;
  uint8_t bit_depth_ = 0;
  uint8_t color_type_ = 0;
  uint8_t compression_method_ = 0;
  uint8_t filter_method_ = 0;
  uint8_t interlace_method_ = 0;

  int32_t row_bytes_ = 0;
  int32_t pixel_bytes_ = 0;
  int32_t pass_columns_[7] = {};
  int32_t pass_rows_[7] = {};
  int32_t pass_row_bytes_[7] = {};

  // Destroyed in reverse order: the inflater before the blocks it reads.
  std::unique_ptr<TStreamBlocksStream> blocks_;
  std::unique_ptr<TDecompressionStream> inflater_;
  std::unique_ptr<TPngPalBuffer> palette_;
};

}  // namespace vestrel
