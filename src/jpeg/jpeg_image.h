// TJpegImage: the JPEG graphic. It keeps the bytes of one JPEG file (shared through TJPEGData)
// and decodes them into a TBitmap the first time a picture is needed; it can also encode a
// bitmap into new JPEG bytes. The codec work goes through the bridge of jpeg_codec.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "platform/shared_image.h"
#include "platform/stream.h"
#include "platform/types.h"

namespace vestrel {

struct TJpegCodecContext;
class TJpegImage;

enum class TJpegOutputDepth : uint8_t { odTrueColor, odPalette };
enum class TJpegDecodeSpeed : uint8_t { dsBestQuality, dsFastest };
// The codec scales the picture by 1 / (1 << value).
enum class TJpegReduction : uint8_t { rbFull, rbHalf, rbQuarter, rbEighth };

// The settings every new image starts with.
struct TJpegDefaults {
  uint8_t SaveQuality = 90;
  bool GrayOutput = false;
  TJpegDecodeSpeed DecodeSpeed = TJpegDecodeSpeed::dsBestQuality;
  TJpegOutputDepth OutputDepth = TJpegOutputDepth::odTrueColor;  // chosen by PickDefaultDepth
  bool ShowScans = false;
  bool WriteProgressive = false;
  TJpegReduction ReduceBy = TJpegReduction::rbFull;
  bool BlockSmoothing = true;
};
extern TJpegDefaults NewImageDefaults;

// Sets NewImageDefaults.OutputDepth from the screen: palette output on screens of at most 8 bits
// per pixel, true colour on deeper ones.
void PickDefaultDepth();
// Module start and end: PickDefaultDepth and the registration of TJpegImage as the picture file
// format "jpeg" and "jpg"; then its removal. Both run once on their own (at program start and
// end); calling them again does nothing.
void InitializeJpegModule();
void FinalizeJpegModule();

// The bytes of one JPEG file and what its header says, shared by the images that show it.
class TJPEGData : public TSharedImage {
 public:
  std::unique_ptr<TMemoryStream> Bytes;  // the complete file; absent in new data
  int32_t PixelHeight = 0;
  int32_t PixelWidth = 0;
  bool IsGrayscale = false;

 protected:
  void FreeHandle() override {}
};

// ---- Decoding options ----

// Each batch of CMYK rows before conversion: rows rows of output_width pixels of four bytes
// C, M, Y, K; inverted when the file stores 255 minus the ink (Adobe). The samples may be changed.
using TJpegRawRowsEvent =
    std::function<void(TJpegImage& sender, uint8_t* buffer, int32_t rows, bool inverted)>;

struct TJpegRowsInfo {
  TJpegImage* Sender = nullptr;
  TBitmap* TargetBitmap = nullptr;  // none at checkpoints that carry no rows
  int32_t StartColumn = 0;
  int32_t CurrentRow = 0;
  int32_t FirstNewRow = 0;
  int32_t LastNewRow = 0;
};
// Asked at every checkpoint of a decode; setting stop ends it.
using TJpegRowsReadyEvent = std::function<void(const TJpegRowsInfo& info, bool& stop)>;

struct TJpegDecodeOptions {
  bool Reload = false;  // discard a decoded bitmap and decode again
  TJpegRawRowsEvent OnRawRows;
  TJpegRowsReadyEvent OnRowsReady;
  // Extra columns and rows around the picture, filled with Background; never negative.
  int32_t MarginLeft = 0;
  int32_t MarginRight = 0;
  int32_t MarginTop = 0;
  int32_t MarginBottom = 0;
  TColor Background = clWhite;
};

class TJpegImage : public TGraphic {
 public:
  TJpegImage();
  ~TJpegImage() override;

  const char* ClassName() const override { return "TJpegImage"; }

  // ---- TGraphic ----
  void Assign(TGraphic& source) override;
  void AssignTo(TGraphic& dest) override;
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool Equals(TGraphic& other) override;
  bool GetEmpty() override;
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  // Always raise EInvalidGraphicOperation: a JPEG image cannot be resized.
  void SetWidth(int32_t value) override;
  void SetHeight(int32_t value) override;
  HPalette GetPalette() override;
  // The image owns the palette from now on; with palette output it steers the next decode.
  void SetPalette(HPalette value) override;
  // Property streaming: a 32-bit little-endian byte count, then the file's bytes.
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  // Reads the rest of the stream as a JPEG file; only its header is decoded.
  void LoadFromStream(TStream& stream) override;
  // Writes the kept JPEG bytes, encoding the bitmap first when there are none.
  void SaveToStream(TStream& stream) override;
  // Loads the clipboard picture into the bitmap (made when there is none) and drops the
  // compressed bytes, so that a later save encodes the clipboard picture.
  void LoadFromClipboardFormat(uint16_t format, THandle data, HPalette palette) override;
  void SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) override;

  // ---- JPEG ----
  // Takes size bytes of JPEG file from stream and reads its header.
  void LoadData(int64_t size, TStream& stream);
  // The decoded bitmap, decoded now if there is none (see jpeg_decode.cpp); none when an
  // OnRowsReady handler stopped the decode. The image keeps the bitmap.
  TBitmap* DecodeBitmap(const TJpegDecodeOptions* options, bool force_true_color);
  TBitmap* GetDecoded() { return DecodeBitmap(nullptr, false); }
  // Encodes the bitmap into new bytes when the image has none.
  void EnsureCompressed();
  void EncodeBitmap();

  TJPEGData& SharedData() const { return *shared_data_; }
  TBitmap* DecodedBitmap() const { return decoded_bitmap_.get(); }
  HPalette HeldPalette() const { return held_palette_; }

  // Settings: new images take NewImageDefaults; they apply to the next decode or encode.
  bool BlockSmoothing() const { return block_smoothing_; }
  void SetBlockSmoothing(bool value) { block_smoothing_ = value; }
  bool GrayOutput() const { return gray_output_; }
  void SetGrayOutput(bool value) { gray_output_ = value; }
  TJpegOutputDepth OutputDepth() const { return output_depth_; }
  void SetOutputDepth(TJpegOutputDepth value) { output_depth_ = value; }
  uint8_t SaveQuality() const { return save_quality_; }
  void SetSaveQuality(uint8_t value) { save_quality_ = value; }
  bool ShowScans() const { return show_scans_; }
  void SetShowScans(bool value) { show_scans_ = value; }
  bool WriteProgressive() const { return write_progressive_; }
  void SetWriteProgressive(bool value) { write_progressive_ = value; }
  TJpegDecodeSpeed DecodeSpeed() const { return decode_speed_; }
  void SetDecodeSpeed(TJpegDecodeSpeed value) { decode_speed_ = value; }
  TJpegReduction ReduceBy() const { return reduce_by_; }
  void SetReduceBy(TJpegReduction value);

 private:
  friend class TJpegDecoding;
  friend void SetUpDecoder(TJpegImage& image, TJpegCodecContext& context);

  void RenewData();
  void RenewBitmap();
  void DropBitmap();
  void ReadHeader();
  void UpdateReducedSize();

  TSharedImageRef<TJPEGData> shared_data_;
  std::unique_ptr<TBitmap> decoded_bitmap_;
  int32_t reduced_width_ = 0;
  int32_t reduced_height_ = 0;
  HPalette held_palette_ = 0;
  bool block_smoothing_;
  bool gray_output_;
  TJpegOutputDepth output_depth_;
  uint8_t save_quality_;
  bool show_scans_;
  bool write_progressive_;
  TJpegDecodeSpeed decode_speed_;
  TJpegReduction reduce_by_;
  bool reduced_size_stale_ = true;
};

// Prepares a fresh context for decoding image: creates the decompressor with the progress
// monitor reporting to the image, reads the header and applies the image's settings.
void SetUpDecoder(TJpegImage& image, TJpegCodecContext& context);

}  // namespace vestrel
