#include "gif/QxGifData.h"

#include <algorithm>
#include <cstring>

#include "gif/QxGifDecoder.h"
#include "platform/bitmap.h"
#include "platform/exceptions.h"
#include "platform/palette.h"

namespace vestrel {

TGIFReadFilter GIFReadFilter = nullptr;

namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr int32_t kDefaultDelay = 10;

uint16_t LE16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint8_t ReadGIFByte(TStream& stream) {
  uint8_t b = 0;
  ReadGIFBytes(stream, &b, 1);
  return b;
}

uint16_t ReadGIFWord(TStream& stream) {
  uint8_t bytes[2] = {};
  ReadGIFBytes(stream, bytes, 2);
  return LE16(bytes);
}

// 3 x 2^(N + 1) bytes for the size field N of a flags byte.
int32_t ColorTableBytes(uint8_t flags) {
  return 3 * (2 << (flags & 7));
}

// What the model's objects take on the heap, generously: an allocation of n bytes costs its
// header and alignment, and a slot in a growing list may come with as much room again.
constexpr int64_t HeapBlock(size_t n) {
  return std::max<int64_t>(32, static_cast<int64_t>(n + 8 + 15) / 16 * 16);
}
constexpr int64_t kListSlot = 2 * sizeof(void*);
constexpr int64_t kFrameCost = HeapBlock(sizeof(TGIFFrame)) + HeapBlock(sizeof(TImageDescriptor)) +
                               HeapBlock(sizeof(TColorTable)) + HeapBlock(sizeof(TRasterData)) +
                               kListSlot;
constexpr int64_t kExtensionCost =
    HeapBlock(std::max({sizeof(TPlainTextExtension), sizeof(TGraphicControlExtension),
                        sizeof(TCommentExtension), sizeof(TApplicationExtension)})) +
    kListSlot;
constexpr int64_t kExtensionListCost = HeapBlock(sizeof(TQxOwnedObjectList<TGIFExtension>));
// A line of text: its string in a growing list and the heap block of a longer one. (Its
// characters, like raster bytes, are the file's own and not charged.)
constexpr int64_t kLineCost = 2 * sizeof(std::string) + HeapBlock(0);

// The stored bytes from the stream's position on.
const uint8_t* StoredAt(TMemoryStream& data) {
  return data.Memory() + std::min(data.Position(), data.DataSize());
}

// The sub-blocks from the current position up to the terminating empty one: how many there
// are and how many of their bytes the stream really holds. The position is left where it was.
struct SubBlockChain {
  int64_t count = 0;
  int64_t bytes = 0;
};

SubBlockChain MeasureSubBlocks(TStream& stream) {
  const int64_t start = stream.Position();
  const int64_t size = stream.Size();
  SubBlockChain chain;
  for (uint8_t length = ReadGIFByte(stream); length != 0; length = ReadGIFByte(stream)) {
    chain.bytes += std::max<int64_t>(0, std::min<int64_t>(length, size - stream.Position()));
    stream.Seek(length, SeekOrigin::Current);
    ++chain.count;
  }
  stream.SetPosition(start);
  return chain;
}

}  // namespace

int32_t ReadGIFBytes(TStream& stream, void* buffer, int32_t count) {
  if (GIFReadFilter && count > 65535) throw Exception("Invalid Buffer Size");
  if (count <= 0) return 0;
  const int32_t got = stream.Read(buffer, count);
  if (got < count) {
    // Past the end the stored bytes read as zeros, and the position moves on as after a
    // full read, so that stepping back one byte finds the same zero again.
    std::memset(static_cast<uint8_t*>(buffer) + got, 0, static_cast<size_t>(count - got));
    stream.Seek(count - got, SeekOrigin::Current);
  }
  if (GIFReadFilter) GIFReadFilter(buffer, count);
  return got;
}

// --- Colour table -----------------------------------------------------------------------

TColorTable::TColorTable(int32_t size_in_bytes, TStream& stream) {
  if (size_in_bytes <= 0) return;
  entries_.resize(static_cast<size_t>(size_in_bytes));
  ReadGIFBytes(stream, entries_.data(), size_in_bytes);
  count_ = size_in_bytes / 3;
}

void TColorTable::CheckIndex(int32_t index) const {
  if (index < 0 || index >= count_)
    throw EListError(Format("Index %d out of range [0..%d]", index, count_ - 1));
}

TPaletteEntry TColorTable::GetEntry(int32_t index) const {
  CheckIndex(index);
  const uint8_t* e = &entries_[static_cast<size_t>(3 * index)];
  return TPaletteEntry{e[0], e[1], e[2], 0};
}

TColor TColorTable::GetColor(int32_t index) const {
  const TPaletteEntry e = GetEntry(index);
  return RGB(e.Red, e.Green, e.Blue);
}

HPalette TColorTable::MakePalette() const {
  if (count_ <= 0) return 0;
  std::vector<TPaletteEntry> logical(static_cast<size_t>(count_));
  const int system_size = GetScreenCaps().SizePalette;
  if (count_ == 16 && system_size >= 16) {
    // On a palette screen a 16-colour picture shows in the system's fixed colours: its
    // first and last eight entries.
    const std::vector<TPaletteEntry> low = GetSystemPaletteEntries(0, 8);
    const std::vector<TPaletteEntry> high = GetSystemPaletteEntries(system_size - 8, 8);
    for (size_t i = 0; i < 8; ++i) {
      if (i < low.size()) logical[i] = low[i];
      if (i < high.size()) logical[8 + i] = high[i];
    }
  } else {
    for (int32_t i = 0; i < count_; ++i) {
      const uint8_t* e = &entries_[static_cast<size_t>(3 * i)];
      logical[static_cast<size_t>(i)] = TPaletteEntry{e[0], e[1], e[2], 0};
    }
  }
  return CreatePalette(logical);
}

// --- Sub-blocks -------------------------------------------------------------------------

namespace gif_blocks {

void ReadHeaderBlock(TStream& stream, void* dest, int32_t max) {
  const uint8_t size = ReadGIFByte(stream);
  if (size == 0) return;
  ReadGIFBytes(stream, dest, size < max ? size : max);
}

void ReadTextBlocks(TStream& stream, std::vector<std::string>& lines) {
  char block[255];
  for (;;) {
    const uint8_t size = ReadGIFByte(stream);
    if (size == 0) return;
    ReadGIFBytes(stream, block, size);
    lines.emplace_back(block, size);
  }
}

void ReadDataBlocks(TStream& stream, TMemoryStream& target) {
  // The target grows once, by the bytes the sub-blocks really hold.
  target.SetSize(target.Position() + MeasureSubBlocks(stream).bytes);
  uint8_t block[255];
  for (;;) {
    const uint8_t size = ReadGIFByte(stream);
    if (size == 0) return;
    // Only the bytes that are really there: a cut file yields a shorter raster.
    const int32_t got = ReadGIFBytes(stream, block, size);
    target.WriteBuffer(block, got);
  }
}

void SkipDataBlocks(TStream& stream) {
  for (;;) {
    const uint8_t size = ReadGIFByte(stream);
    if (size == 0) return;
    stream.Seek(size, SeekOrigin::Current);
  }
}

}  // namespace gif_blocks

// --- Extensions -------------------------------------------------------------------------

TPlainTextExtension::TPlainTextExtension(TGIFData& owner) {
  uint8_t header[12] = {};
  gif_blocks::ReadHeaderBlock(owner.Stream(), header, sizeof header);
  GridLeft = LE16(header);
  GridTop = LE16(header + 2);
  GridWidth = LE16(header + 4);
  GridHeight = LE16(header + 6);
  CellWidth = header[8];
  CellHeight = header[9];
  ForegroundIndex = header[10];
  BackgroundColorIndex = header[11];
  gif_blocks::ReadTextBlocks(owner.Stream(), Lines);
}

TGraphicControlExtension::TGraphicControlExtension(TGIFData& owner) {
  uint8_t header[4] = {};
  gif_blocks::ReadHeaderBlock(owner.Stream(), header, sizeof header);
  Flags = header[0];
  Delay = LE16(header + 1);
  TransparentColorIndex = header[3];
  gif_blocks::SkipDataBlocks(owner.Stream());
}

TCommentExtension::TCommentExtension(TGIFData& owner) {
  gif_blocks::ReadTextBlocks(owner.Stream(), Lines);
}

TApplicationExtension::TApplicationExtension(TGIFData& owner) {
  uint8_t header[11] = {};
  gif_blocks::ReadHeaderBlock(owner.Stream(), header, sizeof header);
  std::memcpy(Identifier, header, sizeof Identifier);
  std::memcpy(AuthCode, header + 8, sizeof AuthCode);
  gif_blocks::ReadDataBlocks(owner.Stream(), Stream);
}

// --- Image descriptor and raster ----------------------------------------------------------

TImageDescriptor::TImageDescriptor(TGIFData& owner) {
  TStream& stream = owner.Stream();
  uint8_t fields[9] = {};
  ReadGIFBytes(stream, fields, sizeof fields);
  Left = LE16(fields);
  Top = LE16(fields + 2);
  Width = LE16(fields + 4);
  Height = LE16(fields + 6);
  Flags = fields[8];
  if (HasLocalColorTable()) {
    local_table_ = std::make_unique<TColorTable>(LocalColorTableSize(), stream);
    color_table_ = local_table_.get();
  } else {
    color_table_ = owner.GlobalColorTable.get();
  }
}

TRasterData::TRasterData(TGIFData& owner)
    : CodeSize(ReadGIFByte(owner.Stream())),
      Stream(StoredAt(*owner.Data), owner.Data->Memory() + owner.Data->DataSize()) {
  gif_blocks::SkipDataBlocks(owner.Stream());
}

// --- Frame --------------------------------------------------------------------------------

TGIFFrame::TGIFFrame(TGIFData& owner) : owner_(owner) {}

TGIFFrame::~TGIFFrame() {
  bitmap_.reset();
  raster_.reset();
  descriptor_.reset();
  extensions_.reset();
}

void TGIFFrame::Parse() {
  descriptor_.reset();
  raster_.reset();
  extensions_.reset();
  TStream& stream = owner_.Stream();
  stream.Seek(-1, SeekOrigin::Current);
  for (;;) {
    const uint8_t introducer = ReadGIFByte(stream);
    switch (introducer) {
      case kExtensionIntroducer:
        ReadExtension();
        break;
      case kImageSeparator:
        ReadImage();
        return;
      case kTrailer:
        stream.Seek(-1, SeekOrigin::Current);
        return;
      default:
        throw EInvalidGraphicOperation(
            Format("Invalid GIF format seperator: $%X", static_cast<unsigned>(introducer)));
    }
  }
}

void TGIFFrame::ReadExtension() {
  TStream& stream = owner_.Stream();
  const uint8_t label = ReadGIFByte(stream);
  const bool text = label == TPlainTextExtension::kLabel || label == TCommentExtension::kLabel;
  if (!text && label != TGraphicControlExtension::kLabel &&
      label != TApplicationExtension::kLabel) {
    gif_blocks::SkipDataBlocks(stream);
    return;
  }
  // Charged before anything is built. Every sub-block of a text becomes a line (the plain
  // text header counts as one too).
  int64_t cost = kExtensionCost + (extensions_ ? 0 : kExtensionListCost);
  if (text) cost += kLineCost * MeasureSubBlocks(stream).count;
  owner_.ChargeModel(cost);
  std::unique_ptr<TGIFExtension> extension;
  switch (label) {
    case TPlainTextExtension::kLabel:
      extension = std::make_unique<TPlainTextExtension>(owner_);
      break;
    case TGraphicControlExtension::kLabel:
      extension = std::make_unique<TGraphicControlExtension>(owner_);
      break;
    case TCommentExtension::kLabel:
      extension = std::make_unique<TCommentExtension>(owner_);
      break;
    default:
      extension = std::make_unique<TApplicationExtension>(owner_);
      break;
  }
  if (!extensions_) extensions_ = std::make_unique<TQxOwnedObjectList<TGIFExtension>>();
  extensions_->Add(std::move(extension));
}

void TGIFFrame::ReadImage() {
  owner_.ChargeModel(kFrameCost);
  HasImage = true;
  descriptor_ = std::make_unique<TImageDescriptor>(owner_);
  raster_ = std::make_unique<TRasterData>(owner_);
  Position = TPoint{descriptor_->Left, descriptor_->Top};
  Size = TPoint{descriptor_->Width, descriptor_->Height};
  // The last graphic control extension before the image governs it.
  Delay = 0;
  if (extensions_) {
    for (int32_t i = 0; i < extensions_->Count(); ++i) {
      const auto* control = dynamic_cast<const TGraphicControlExtension*>(extensions_->Items(i));
      if (!control) continue;
      TransparentIndex = control->TransparentColorIndex;
      Delay = control->Delay;
      Transparent = control->Transparent();
    }
  }
  if (Delay == 0) Delay = kDefaultDelay;
}

TBitmap& TGIFFrame::GetBitmap() {
  if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
  Render(*bitmap_, true);
  return *bitmap_;
}

int64_t TGIFFrame::FillablePixels() const {
  if (!descriptor_ || !raster_) return 0;
  return std::min(int64_t{descriptor_->Width} * descriptor_->Height,
                  TDecoder::MaxPixels(raster_->Stream.Size()));
}

void TGIFFrame::CheckFillable(int32_t width, int32_t height) const {
  if (int64_t{width} * height - FillablePixels() > kMaxUnfilledPixels)
    throw EInvalidGraphicOperation(
        Format("GIF image data too short for %d x %d pixels", width, height));
}

// --- GIF data -----------------------------------------------------------------------------

TGIFData::TGIFData() = default;
TGIFData::~TGIFData() = default;

void ReleaseGIFData(TGIFData* data) {
  if (!data) return;
  if (--data->RefCount <= 0) delete data;
}

void TGIFData::Parse() {
  if (Frames) return;
  if (!Data) throw EInvalidGraphicOperation("No GIF data");
  try {
    ParseBlocks();
  } catch (const EGIFTooManyBlocks&) {
    parse_failure_ = std::current_exception();
  } catch (...) {
    parse_failure_ = std::current_exception();
    throw;
  }
}

void TGIFData::ChargeModel(int64_t bytes) {
  model_bytes_ += bytes;
  const int64_t size = Data ? Data->DataSize() : 0;
  if (model_bytes_ > kModelAllowance + kModelBytesPerFileByte * size)
    throw EGIFTooManyBlocks(
        Format("Too many GIF blocks for a file of %lld bytes", static_cast<long long>(size)));
}

void TGIFData::ParseBlocks() {
  TStream& stream = *Data;
  stream.SetPosition(6);
  ScreenWidth = ReadGIFWord(stream);
  ScreenHeight = ReadGIFWord(stream);
  ScreenFlags = ReadGIFByte(stream);
  BackgroundIndex = ReadGIFByte(stream);
  AspectRatio = ReadGIFByte(stream);
  GlobalColorTable.reset();
  if (ScreenFlags & 0x80)
    GlobalColorTable = std::make_unique<TColorTable>(ColorTableBytes(ScreenFlags), stream);
  Frames = std::make_unique<TQxOwnedObjectList<TGIFFrame>>();
  for (uint8_t introducer = ReadGIFByte(stream); introducer != kTrailer;
       introducer = ReadGIFByte(stream)) {
    auto frame = std::make_unique<TGIFFrame>(*this);
    frame->Parse();
    if (frame->HasImage) Frames->Add(std::move(frame));
  }
}

int32_t TGIFData::FrameCount() {
  try {
    Parse();
  } catch (const Exception&) {
    return 0;
  }
  return Frames->Count();
}

void TGIFData::CheckFrameIndex(int32_t index) {
  const int32_t count = FrameCount();
  if (index >= count)
    throw EInvalidGraphicOperation(Format("Invalid frame number %d (0..%d)", index, count - 1));
}

TGIFFrame& TGIFData::Frame(int32_t index) {
  Parse();
  return *Frames->Items(index);
}

int32_t TGIFData::FrameDelay(int32_t index) {
  Parse();
  CheckFrameIndex(index);
  return Frame(index).Delay;
}

TPoint TGIFData::FrameSize(int32_t index) {
  Parse();
  CheckFrameIndex(index);
  return Frame(index).Size;
}

TBitmap& TGIFData::FrameBitmap(int32_t index) {
  Parse();
  CheckFrameIndex(index);
  return Frame(index).GetBitmap();
}

}  // namespace vestrel
