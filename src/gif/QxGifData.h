// The GIF file model: a GIF file kept as the bytes it was loaded from, and the model of its
// blocks (logical screen, colour tables, frames with their extensions, image descriptors and
// compressed raster data) that the first query builds from them.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "buffers/QxList.h"
#include "gif/GifSubBlockStream.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/types.h"

namespace vestrel {

class TBitmap;
class TGIFData;

// "Too many GIF blocks for a file of %d bytes": the model would outgrow the file.
class EGIFTooManyBlocks : public EInvalidGraphicOperation {
 public:
  using EInvalidGraphicOperation::EInvalidGraphicOperation;
};

// Every read of GIF bytes goes through ReadGIFBytes. It reads count bytes; bytes that the
// stream does not have (a read past the end of a truncated file) arrive as zeros, so nothing
// is ever read outside the stored bytes and every loop over blocks meets an end. Answers how
// many bytes really arrived.
int32_t ReadGIFBytes(TStream& stream, void* buffer, int32_t count);

// When set, every read is handed to the filter after it completes, and a read of more than
// 65535 bytes raises "Invalid Buffer Size". Nothing in the program sets it.
using TGIFReadFilter = void (*)(void* buffer, int32_t count);
extern TGIFReadFilter GIFReadFilter;

// A colour table: Count entries of red, green, blue in file order.
class TColorTable {
 public:
  // Reads size_in_bytes bytes (three per entry) from stream; 0 gives an empty table.
  TColorTable(int32_t size_in_bytes, TStream& stream);

  int32_t Count() const { return count_; }
  const uint8_t* Entries() const { return entries_.data(); }
  // Raise EListError "Index %d out of range [0..%d]" for an index outside the table.
  TPaletteEntry GetEntry(int32_t index) const;
  TColor GetColor(int32_t index) const;
  // A new window-system palette for the table (the caller owns it); 0 for an empty table.
  HPalette MakePalette() const;

 private:
  void CheckIndex(int32_t index) const;

  int32_t count_ = 0;
  std::vector<uint8_t> entries_;
};

// Data sub-block readers over the owner's stored bytes.
namespace gif_blocks {
// A header sub-block: its size byte, then at most max bytes of it into dest (which keeps its
// zeros where the block is shorter). Bytes of a longer block beyond max are left in place.
void ReadHeaderBlock(TStream& stream, void* dest, int32_t max);
// One string per non-empty sub-block, up to the terminating empty one.
void ReadTextBlocks(TStream& stream, std::vector<std::string>& lines);
// The bytes of all sub-blocks written to target from its position (its end), up to the
// terminating empty one.
void ReadDataBlocks(TStream& stream, TMemoryStream& target);
void SkipDataBlocks(TStream& stream);
}  // namespace gif_blocks

// The extension kinds a frame keeps. Each reads its body from the owner's stored bytes.
class TGIFExtension {
 public:
  virtual ~TGIFExtension() = default;
};

class TPlainTextExtension : public TGIFExtension {
 public:
  explicit TPlainTextExtension(TGIFData& owner);
  static constexpr uint8_t kLabel = 0x01;

  // The 12 header bytes as in the file.
  uint16_t GridLeft = 0;
  uint16_t GridTop = 0;
  uint16_t GridWidth = 0;
  uint16_t GridHeight = 0;
  uint8_t CellWidth = 0;
  uint8_t CellHeight = 0;
  uint8_t ForegroundIndex = 0;
  uint8_t BackgroundColorIndex = 0;
  std::vector<std::string> Lines;
};

class TGraphicControlExtension : public TGIFExtension {
 public:
  explicit TGraphicControlExtension(TGIFData& owner);
  static constexpr uint8_t kLabel = 0xF9;

  bool Transparent() const { return (Flags & 1) != 0; }

  uint8_t Flags = 0;
  uint16_t Delay = 0;  // hundredths of a second
  uint8_t TransparentColorIndex = 0;
};

class TCommentExtension : public TGIFExtension {
 public:
  explicit TCommentExtension(TGIFData& owner);
  static constexpr uint8_t kLabel = 0xFE;

  std::vector<std::string> Lines;
};

class TApplicationExtension : public TGIFExtension {
 public:
  explicit TApplicationExtension(TGIFData& owner);
  static constexpr uint8_t kLabel = 0xFF;

  uint8_t Identifier[8] = {};
  uint8_t AuthCode[3] = {};
  TMemoryStream Stream;
};

// The image descriptor with the colour table that applies to the image: its own local table
// (owned) or the file's global one (borrowed, possibly null).
class TImageDescriptor {
 public:
  explicit TImageDescriptor(TGIFData& owner);

  bool HasLocalColorTable() const { return (Flags & 0x80) != 0; }
  bool Interlaced() const { return (Flags & 0x40) != 0; }
  int32_t LocalColorTableSize() const { return HasLocalColorTable() ? 3 * (2 << (Flags & 7)) : 0; }
  const TColorTable* ColorTable() const { return color_table_; }

  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t Flags = 0;

 private:
  std::unique_ptr<TColorTable> local_table_;
  const TColorTable* color_table_ = nullptr;
};

// The LZW minimum code size and the data sub-blocks of one image. Stream reads the bytes of
// the sub-blocks, joined, where the owner stores them: the raster is not copied.
class TRasterData {
 public:
  explicit TRasterData(TGIFData& owner);

  uint8_t CodeSize = 0;
  TSubBlockStream Stream;
};

// A bitmap made for a frame may hold at most this many pixels more than the frame's data can
// fill; a larger one is refused before it is made.
constexpr int64_t kMaxUnfilledPixels = int64_t{16} << 20;

// One image with the extensions read since the previous image.
class TGIFFrame {
 public:
  explicit TGIFFrame(TGIFData& owner);
  ~TGIFFrame();

  // Reads the frame's blocks from the owner's stored bytes, starting with the introducer the
  // caller has just read.
  void Parse();

  // Renders into the frame's own bitmap (sized to the frame, with the frame's palette and its
  // plain text drawn) or, when standalone is false, into target at the frame's position.
  void Render(TBitmap& target, bool standalone);
  // Renders into target at the frame's position, as Render(target, false) does, where target
  // holds nothing defined under the frame yet: the frame's pixels that the frame leaves
  // (transparent ones, those its data does not reach, all of them when it cannot be decoded)
  // get the background, so that the frame's whole rectangle inside target is written, also
  // when rendering raises.
  void RenderOnBackground(TBitmap& target, TColor background);
  // The frame rendered afresh into its own bitmap.
  TBitmap& GetBitmap();

  // The most pixels the frame's data can fill: its own, as far as its raster can expand.
  int64_t FillablePixels() const;
  // Raises EInvalidGraphicOperation "GIF image data too short for %d x %d pixels" when a
  // bitmap of that size would have more than kMaxUnfilledPixels that the data cannot fill.
  void CheckFillable(int32_t width, int32_t height) const;

  TGIFData& Owner() { return owner_; }
  const TImageDescriptor* Descriptor() const { return descriptor_.get(); }
  const TRasterData* Raster() const { return raster_.get(); }
  // Null when the frame had no extension worth keeping.
  const TQxOwnedObjectList<TGIFExtension>* Extensions() const { return extensions_.get(); }

  int32_t Delay = 0;
  int32_t TransparentIndex = -1;
  bool Transparent = false;
  TPoint Position;
  TPoint Size;
  bool HasImage = false;

 private:
  void ReadExtension();
  void ReadImage();
  void DrawPlainText(TBitmap& target);
  void Decode(TBitmap& target, TPoint offset, std::optional<TColor> background);

  TGIFData& owner_;
  std::unique_ptr<TBitmap> bitmap_;  // made at the first rendering into it
  std::unique_ptr<TImageDescriptor> descriptor_;
  std::unique_ptr<TRasterData> raster_;
  std::unique_ptr<TQxOwnedObjectList<TGIFExtension>> extensions_;
};

// One GIF file, shared by reference count between images.
class TGIFData {
 public:
  TGIFData();
  ~TGIFData();
  TGIFData(const TGIFData&) = delete;
  TGIFData& operator=(const TGIFData&) = delete;

  void AddRef() { ++RefCount; }

  // Builds the model once. Raises "No GIF data" when no bytes were ever stored.
  void Parse();
  // What ended the parse early (null when it reached the trailer or has not run).
  std::exception_ptr ParseFailure() const { return parse_failure_; }
  // Notes heap that the model is about to take beside the stored bytes. The model may take
  // kModelBytesPerFileByte per stored byte and kModelAllowance, so that a file of tiny blocks
  // cannot make it outgrow the file. Beyond that it raises EGIFTooManyBlocks, and the parse
  // ends as at a trailer: the frames completed before stay, and nothing more is read.
  void ChargeModel(int64_t bytes);
  static constexpr int64_t kModelBytesPerFileByte = 10;
  static constexpr int64_t kModelAllowance = int64_t{1} << 20;
  // The number of frames; 0 when the parse fails (later calls then answer the frames read
  // before the failure).
  int32_t FrameCount();
  // Raises "Invalid frame number %d (0..%d)" for an index not below FrameCount.
  void CheckFrameIndex(int32_t index);
  int32_t FrameDelay(int32_t index);
  TPoint FrameSize(int32_t index);
  TBitmap& FrameBitmap(int32_t index);
  // The frame at index of the parsed list (EListError outside it).
  TGIFFrame& Frame(int32_t index);

  TStream& Stream() { return *Data; }

  int32_t RefCount = 0;
  std::unique_ptr<TMemoryStream> Data;
  std::unique_ptr<TQxOwnedObjectList<TGIFFrame>> Frames;
  std::unique_ptr<TColorTable> GlobalColorTable;
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  uint8_t ScreenFlags = 0;
  uint8_t BackgroundIndex = 0;
  uint8_t AspectRatio = 0;

 private:
  void ParseBlocks();

  std::exception_ptr parse_failure_;
  int64_t model_bytes_ = 0;
};

// Drops one reference and frees the data at the last; null is ignored.
void ReleaseGIFData(TGIFData* data);

}  // namespace vestrel
