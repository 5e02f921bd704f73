#include "jpeg/jpeg_image.h"

#include <algorithm>

#include "jpeg/jconsts.h"
#include "jpeg/jpeg_codec.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/palette.h"
#include "platform/picture.h"

namespace vestrel {

TJpegDefaults NewImageDefaults;

namespace {

// Streams move at most this much per call (their counts are 32-bit).
constexpr int64_t kChunk = int64_t{1} << 30;

void ReadAll(TStream& stream, uint8_t* data, int64_t size) {
  for (int64_t done = 0; done < size;) {
    const auto n = static_cast<int32_t>(std::min(size - done, kChunk));
    stream.ReadBuffer(data + done, n);
    done += n;
  }
}

void WriteAll(TStream& stream, const uint8_t* data, int64_t size) {
  for (int64_t done = 0; done < size;) {
    const auto n = static_cast<int32_t>(std::min(size - done, kChunk));
    stream.WriteBuffer(data + done, n);
    done += n;
  }
}

bool ScreenHasPalette() {
  const TScreenCaps caps = GetScreenCaps();
  return caps.BitsPixel * caps.Planes <= 8;
}

bool g_module_initialized = false;

// Runs the module's start and end with the program's.
struct ModuleLifetime {
  ModuleLifetime() { InitializeJpegModule(); }
  ~ModuleLifetime() { FinalizeJpegModule(); }
} g_module_lifetime;

}  // namespace

void PickDefaultDepth() {
  NewImageDefaults.OutputDepth =
      ScreenHasPalette() ? TJpegOutputDepth::odPalette : TJpegOutputDepth::odTrueColor;
}

void InitializeJpegModule() {
  if (g_module_initialized) return;
  g_module_initialized = true;
  PickDefaultDepth();
  TPicture::RegisterFileFormat<TJpegImage>("jpeg", jconsts::sJPEGImageFile);
  TPicture::RegisterFileFormat<TJpegImage>("jpg", jconsts::sJPEGImageFile);
}

void FinalizeJpegModule() {
  if (!g_module_initialized) return;
  g_module_initialized = false;
  TPicture::UnregisterGraphicClass<TJpegImage>();
}

TJpegImage::TJpegImage() {
  RenewData();
  const TJpegDefaults& defaults = NewImageDefaults;
  save_quality_ = defaults.SaveQuality;
  gray_output_ = defaults.GrayOutput;
  decode_speed_ = defaults.DecodeSpeed;
  output_depth_ = defaults.OutputDepth;
  show_scans_ = defaults.ShowScans;
  write_progressive_ = defaults.WriteProgressive;
  reduce_by_ = defaults.ReduceBy;
  block_smoothing_ = defaults.BlockSmoothing;
}

TJpegImage::~TJpegImage() {
  DeletePalette(held_palette_);
}

void TJpegImage::RenewData() {
  shared_data_ = TSharedImageRef<TJPEGData>(new TJPEGData);
  reduced_size_stale_ = true;
}

void TJpegImage::RenewBitmap() {
  decoded_bitmap_ = std::make_unique<TBitmap>();
}

void TJpegImage::DropBitmap() {
  decoded_bitmap_.reset();
}

void TJpegImage::SetReduceBy(TJpegReduction value) {
  if (value != reduce_by_) {
    reduce_by_ = value;
    reduced_size_stale_ = true;
  }
}

// ---- Loading and saving ----

void TJpegImage::LoadData(int64_t size, TStream& stream) {
  RenewData();
  DropBitmap();
  size = std::max<int64_t>(size, 0);
  // A stream that cannot supply the bytes fails before anything is allocated for them.
  if (size > stream.Size() - stream.Position()) throw EReadError();
  auto bytes = std::make_unique<TMemoryStream>();
  bytes->SetSize(size);
  ReadAll(stream, bytes->Memory(), size);
  shared_data_->Bytes = std::move(bytes);
  if (size > 0) ReadHeader();
  SetPaletteModified(true);
  Changed();
}

void TJpegImage::ReadHeader() {
  TJpegCodecContext context;
  PrepareDecompressor(context);
  TJPEGData& data = *shared_data_;
  data.Bytes->SetPosition(0);
  AttachStreamSource(context, *data.Bytes);
  jpeg_decompress_struct& codec = context.Decompress;
  CodecCall(context, [&] { return jpeg_read_header(&codec, TRUE); });
  data.PixelWidth = static_cast<int32_t>(codec.image_width);
  data.PixelHeight = static_cast<int32_t>(codec.image_height);
  data.IsGrayscale = codec.jpeg_color_space == JCS_GRAYSCALE;
  write_progressive_ = CodecCall(context, [&] { return jpeg_has_multiple_scans(&codec); });
}

void TJpegImage::LoadFromStream(TStream& stream) {
  LoadData(stream.Size() - stream.Position(), stream);
}

void TJpegImage::ReadData(TStream& stream) {
  uint8_t size[4];
  stream.ReadBuffer(size, 4);
  LoadData(
      int64_t{size[0]} | int64_t{size[1]} << 8 | int64_t{size[2]} << 16 | int64_t{size[3]} << 24,
      stream);
}

void TJpegImage::WriteData(TStream& stream) {
  TMemoryStream* bytes = shared_data_->Bytes.get();
  const int64_t size = bytes ? bytes->DataSize() : 0;
  if (size > 0xFFFFFFFF) throw EWriteError();
  const auto count = static_cast<uint32_t>(size);
  const uint8_t prefix[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                             static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  stream.WriteBuffer(prefix, 4);
  if (size > 0) WriteAll(stream, bytes->Memory(), size);
}

void TJpegImage::SaveToStream(TStream& stream) {
  EnsureCompressed();
  // An encode that a progress handler aborted leaves no bytes: there is nothing to write.
  const TMemoryStream* bytes = shared_data_->Bytes.get();
  if (bytes) WriteAll(stream, bytes->Memory(), bytes->DataSize());
}

void TJpegImage::EnsureCompressed() {
  if (!shared_data_->Bytes) EncodeBitmap();
}

// ---- TGraphic ----

void TJpegImage::Assign(TGraphic& source) {
  if (&source == this) return;
  if (auto* jpeg = dynamic_cast<TJpegImage*>(&source)) {
    shared_data_ = jpeg->shared_data_;
    reduced_size_stale_ = true;
    if (jpeg->decoded_bitmap_) {
      RenewBitmap();
      decoded_bitmap_->Assign(*jpeg->decoded_bitmap_);
    } else {
      DropBitmap();
    }
    return;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(&source)) {
    RenewData();
    RenewBitmap();
    decoded_bitmap_->Assign(*bitmap);
    return;
  }
  TGraphic::Assign(source);
}

void TJpegImage::AssignTo(TGraphic& dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(&dest)) {
    bitmap->Assign(*GetDecoded());
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJpegImage::Draw(TCanvas& canvas, const TRect& rect) {
  canvas.StretchDraw(rect, *GetDecoded());
}

bool TJpegImage::Equals(TGraphic& other) {
  auto* jpeg = dynamic_cast<TJpegImage*>(&other);
  if (jpeg == nullptr) return false;
  if (shared_data_->Bytes && jpeg->shared_data_->Bytes) return TGraphic::Equals(other);
  return shared_data_.Get() == jpeg->shared_data_.Get();
}

bool TJpegImage::GetEmpty() {
  if (shared_data_->Bytes) return false;
  return !decoded_bitmap_ || decoded_bitmap_->Empty();
}

int32_t TJpegImage::GetWidth() {
  if (decoded_bitmap_) return decoded_bitmap_->Width();
  if (reduce_by_ == TJpegReduction::rbFull) return shared_data_->PixelWidth;
  UpdateReducedSize();
  return reduced_width_;
}

int32_t TJpegImage::GetHeight() {
  if (decoded_bitmap_) return decoded_bitmap_->Height();
  if (reduce_by_ == TJpegReduction::rbFull) return shared_data_->PixelHeight;
  UpdateReducedSize();
  return reduced_height_;
}

void TJpegImage::SetWidth(int32_t) {
  throw EInvalidGraphicOperation(jconsts::sChangeJPEGSize);
}

void TJpegImage::SetHeight(int32_t) {
  throw EInvalidGraphicOperation(jconsts::sChangeJPEGSize);
}

HPalette TJpegImage::GetPalette() {
  if (decoded_bitmap_) return decoded_bitmap_->GetPalette();
  if (held_palette_ != 0) return held_palette_;
  if (output_depth_ == TJpegOutputDepth::odPalette) return 0;
  if (ScreenHasPalette()) {
    held_palette_ = CreateHalftonePalette();
    return held_palette_;
  }
  return 0;
}

void TJpegImage::SetPalette(HPalette value) {
  if (value == held_palette_) return;
  // A bitmap with another palette is dropped so that the next use decodes with this one; a
  // bitmap that is the image's only picture (no JPEG bytes to decode again) is kept.
  const bool changing =
      decoded_bitmap_ && value != decoded_bitmap_->GetPalette() && shared_data_->Bytes != nullptr;
  if (changing) DropBitmap();
  DeletePalette(held_palette_);
  held_palette_ = value;
  if (changing) {
    SetPaletteModified(true);
    Changed();
  }
}

void TJpegImage::LoadFromClipboardFormat(uint16_t format, THandle data, HPalette palette) {
  if (decoded_bitmap_) {
    decoded_bitmap_->LoadFromClipboardFormat(format, data, palette);
  } else {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromClipboardFormat(format, data, palette);
    decoded_bitmap_ = std::move(bitmap);
  }
  // The bitmap now holds the clipboard picture: the old bytes no longer describe it.
  RenewData();
}

void TJpegImage::SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) {
  GetDecoded()->SaveToClipboardFormat(format, data, palette);
}

}  // namespace vestrel
