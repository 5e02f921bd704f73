// The PNG file structure: signature, chunk walk, CRC-checked reads of IHDR and PLTE, and the
// joining of the image data.
#include <algorithm>
#include <cstring>
#include <limits>

#include "buffers/uSplitStream.h"
#include "imaging/uCrc32.h"
#include "imaging/uPng.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/zlib_stream.h"

namespace vestrel {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr char kKnownChunks[] = "IHDRIDATPLTEIEND";

// Messages of the header checks, by the check that failed.
const char* const kOpenErrors[] = {"Invalid file", "Filter method not supported",
                                   "Compression method not supported",
                                   "Interlace method not supported"};

[[noreturn]] void RaiseOpenError(int index) {
  throw Exception(kOpenErrors[index]);
}

uint32_t BigEndian32(const uint8_t b[4]) {
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// Unread chunk remainders go through the CRC in portions of this size.
constexpr int32_t kSkipPortion = 64;

}  // namespace

void TPngPalBuffer::FillElements(void* p, TFillKind kind, int32_t n) {
  if (kind == TFillKind::Initialise && n > 0) std::memset(p, 0, static_cast<size_t>(n) * 3);
}

bool IsPngStream(TStream& stream) {
  if (stream.Size() - stream.Position() < 8) return false;
  uint8_t bytes[8];
  if (stream.Read(bytes, 8) != 8) return false;
  return std::memcmp(bytes, kSignature, 8) == 0;
}

TPngChunkKind ChunkKindOf(const uint8_t chunk_type[4]) {
  for (int k = 0; k < 4; ++k)
    if (std::memcmp(chunk_type, kKnownChunks + 4 * k, 4) == 0)
      return static_cast<TPngChunkKind>(k + 1);
  return TPngChunkKind::ckOther;
}

TPngFile::TPngFile() = default;

TPngFile::~TPngFile() {
  CloseStream();
}

void TPngFile::CloseStream() {
  inflater_.reset();
  blocks_.reset();
  owned_stream_.reset();
  stream_ = nullptr;
  stream_size_ = 0;
  opened_ = false;
  palette_.reset();
}

void TPngFile::OpenStream(TStream& stream) {
  Open(stream, nullptr);
}

void TPngFile::OpenStream(std::unique_ptr<TStream> stream) {
  TStream& s = *stream;
  Open(s, std::move(stream));
}

void TPngFile::Open(TStream& stream, std::unique_ptr<TStream> owned) {
  CloseStream();
  stream_ = &stream;
  owned_stream_ = std::move(owned);

  auto invalid_file = [this] {
    CloseStream();
    RaiseOpenError(0);
  };
  stream_size_ = stream_->Size();
  if (stream_size_ < 8) invalid_file();
  uint8_t signature[8];
  if (stream_->Read(signature, 8) != 8 || std::memcmp(signature, kSignature, 8) != 0)
    invalid_file();
  // A cut chunk header is reported as the read error it is.
  TPngChunk chunk;
  if (!NextChunk(true, chunk) || ChunkKindOf(chunk.ChunkType) != TPngChunkKind::ckIHDR)
    invalid_file();

  // The 13 header bytes are read whatever the chunk's length says; EndChunkRead then skips the
  // rest of a longer chunk or steps back over the excess of a shorter one.
  TPngChunkReader reader;
  BeginChunkRead(chunk, reader);
  try {
    uint8_t header[13];
    ReadChunkData(reader, header, 13);
    width_ = static_cast<int32_t>(BigEndian32(header));
    height_ = static_cast<int32_t>(BigEndian32(header + 4));
    bit_depth_ = header[8];
    color_type_ = header[9];
    compression_method_ = header[10];
    filter_method_ = header[11];
    interlace_method_ = header[12];
  } catch (...) {
    EndChunkRead(reader);
    throw;
  }
  EndChunkRead(reader);

  if (filter_method_ != 0) RaiseOpenError(1);
  if (compression_method_ != 0) RaiseOpenError(2);
  if (interlace_method_ > 1) RaiseOpenError(3);
  if (color_type_ == 3) LoadPalette();
  ComputeGeometry();
  opened_ = true;
}

bool TPngFile::NextChunk(bool first, TPngChunk& chunk) {
  // Lengths are below 2^31, so the walk only ever moves forward.
  const int64_t position = first ? 8 : int64_t{chunk.DataPos} + chunk.Length + 4;
  if (position >= stream_size_) return false;
  // Positions are kept in 32 bits; a stream longer than that ends the walk.
  if (position > std::numeric_limits<int32_t>::max() - 8) return false;
  stream_->SetPosition(position);
  uint8_t header[8];
  stream_->ReadBuffer(header, 8);
  const uint32_t length = BigEndian32(header);
  // Such a length is outside the format: nothing after it can be located, so the walk ends
  // here, and rubbish after a complete image does not take the image with it.
  if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
  chunk.Length = static_cast<int32_t>(length);
  std::memcpy(chunk.ChunkType, header + 4, 4);
  chunk.DataPos = static_cast<int32_t>(position + 8);
  return true;
}

bool TPngFile::FindChunk(TPngChunkKind kind, TPngChunk& chunk) {
  for (bool more = NextChunk(true, chunk); more; more = NextChunk(false, chunk))
    if (ChunkKindOf(chunk.ChunkType) == kind) return true;
  return false;
}

void TPngFile::BeginChunkRead(const TPngChunk& chunk, TPngChunkReader& reader) {
  static_cast<TPngChunk&>(reader) = chunk;
  CrcInit(reader.Crc);
  stream_->SetPosition(int64_t{chunk.DataPos} - 4);
  uint8_t chunk_type[4];
  ReadChunkData(reader, chunk_type, 4);
}

void TPngFile::ReadChunkData(TPngChunkReader& reader, void* buffer, int32_t count) {
  stream_->ReadBuffer(buffer, count);
  CrcUpdate(reader.Crc, buffer, count);
}

void TPngFile::EndChunkRead(TPngChunkReader& reader) {
  const int64_t end = int64_t{reader.DataPos} + reader.Length;
  int64_t remaining = end - stream_->Position();
  // A remainder that runs past the end of the stream could only end in a read error: raise it
  // before walking through what may be gigabytes of promised data.
  if (end + 4 > stream_size_) throw EReadError();
  uint8_t portion[kSkipPortion];
  while (remaining > 0) {
    const int32_t n = remaining < kSkipPortion ? static_cast<int32_t>(remaining) : kSkipPortion;
    ReadChunkData(reader, portion, n);
    remaining -= n;
  }
  if (remaining < 0) stream_->Seek(remaining, SeekOrigin::Current);
  const uint32_t stored = ReadLongBE();
  if (stored != ~reader.Crc) throw Exception("CRC32 Mismatch");
}

uint32_t TPngFile::ReadLongBE(TPngChunkReader* reader) {
  uint8_t bytes[4];
  if (reader)
    ReadChunkData(*reader, bytes, 4);
  else
    stream_->ReadBuffer(bytes, 4);
  return BigEndian32(bytes);
}

void TPngFile::LoadPalette() {
  TPngChunk chunk;
  if (!FindChunk(TPngChunkKind::ckPLTE, chunk)) throw Exception("Palette not found");
  if (!palette_) palette_ = std::make_unique<TPngPalBuffer>();
  if (palette_->Count() != 0) return;
  // Allocate only what the stream holds: a PLTE cut by the end of the stream fails its read.
  if (int64_t{chunk.DataPos} + chunk.Length + 4 > stream_size_) throw EReadError();
  palette_->SetCount(chunk.Length / 3);
  TPngChunkReader reader;
  BeginChunkRead(chunk, reader);
  try {
    ReadChunkData(reader, palette_->Data(), palette_->Count() * 3);
  } catch (...) {
    EndChunkRead(reader);
    throw;
  }
  EndChunkRead(reader);
}

void TPngFile::OpenImageData() {
  if (inflater_) return;
  if (!opened_) throw EInvalidOperation("No PNG file is open");
  // Built aside and kept only when complete, so that a failed walk can be retried.
  auto blocks = std::make_unique<TStreamBlocksStream>(*stream_);
  blocks->BeginBlocks();
  try {
    TPngChunk chunk;
    bool more = FindChunk(TPngChunkKind::ckIDAT, chunk);
    // Only the first run of consecutive IDAT chunks holds the image. A block holds what the
    // stream has of its chunk, not what the chunk's length claims; after it, a chunk header cut
    // by the end of the stream ends the run.
    while (more && ChunkKindOf(chunk.ChunkType) == TPngChunkKind::ckIDAT) {
      blocks->AddBlock(chunk.DataPos, static_cast<int32_t>(std::min<int64_t>(
                                          chunk.Length, stream_size_ - chunk.DataPos)));
      const int64_t next = int64_t{chunk.DataPos} + chunk.Length + 4;
      more = next + 8 <= stream_size_ && NextChunk(false, chunk);
    }
  } catch (...) {
    blocks->EndBlocks();
    throw;
  }
  blocks->EndBlocks();
  // The rows never ask for the bytes after the last one, where the zlib checksum is met: it
  // is not worth computing.
  auto inflater =
      std::make_unique<TDecompressionStream>(*blocks, TDecompressionStream::TChecksum::kIgnore);
  blocks_ = std::move(blocks);
  inflater_ = std::move(inflater);
}

}  // namespace vestrel
