// Decoding the JPEG bytes of a TJpegImage into its bitmap: codec set-up from the image's
// settings, rows straight into the bitmap's memory, palettes, progressive display, CMYK.
#include <algorithm>
#include <limits>
#include <vector>

#include <jerror.h>

#include "jpeg/jpeg_codec.h"
#include "jpeg/jpeg_image.h"
#include "jpeg/uCmyk.h"
#include "platform/canvas.h"
#include "platform/palette.h"

namespace vestrel {

namespace {

// Palette output has 236 colours, leaving room for the 20 static colours of a palette screen.
constexpr int kQuantizedColors = 236;
// OnRowsReady gets the rows decoded so far after every this many rows.
constexpr JDIMENSION kRowsPerCheckpoint = 32;
// Progressive display shows at most this many scans before the final picture.
constexpr int32_t kMaxShownScans = 16;

// The source for an image that has no bytes at all: it decodes like an empty file.
TStream& NoBytes() {
  static TReadOnlyMemoryStream empty(nullptr, 0);
  return empty;
}

HPalette PaletteFromColormap(const jpeg_decompress_struct& codec) {
  std::vector<TPaletteEntry> entries(static_cast<size_t>(codec.actual_number_of_colors));
  const bool gray = codec.out_color_space == JCS_GRAYSCALE;
  for (size_t i = 0; i < entries.size(); ++i) {
    // The codec's components are blue, green, red.
    entries[i].Red = gray ? codec.colormap[0][i] : codec.colormap[2][i];
    entries[i].Green = gray ? codec.colormap[0][i] : codec.colormap[1][i];
    entries[i].Blue = codec.colormap[0][i];
  }
  return CreatePalette(entries);
}

// Gives the bitmap a palette (it takes the handle) and the palette's colours to the colour
// table that its 8-bit pixels index.
void GiveBitmapPalette(TBitmap& bitmap, HPalette palette) {
  std::vector<TPaletteEntry>& table = bitmap.ColorTable();
  const std::vector<TPaletteEntry> entries =
      GetPaletteEntries(palette, 0, static_cast<int>(table.size()));
  std::copy(entries.begin(), entries.end(), table.begin());
  bitmap.SetPalette(palette);
}

void ColormapFromPalette(TJpegCodecContext& context, HPalette palette) {
  const std::vector<TPaletteEntry> entries = GetPaletteEntries(palette, 0, 256);
  if (entries.empty()) return;
  jpeg_decompress_struct& codec = context.Decompress;
  const auto count = static_cast<JDIMENSION>(entries.size());
  JSAMPARRAY colormap = CodecCall(
      context, [&] { return (*codec.mem->alloc_sarray)(&context.Common, JPOOL_IMAGE, count, 3); });
  for (size_t i = 0; i < entries.size(); ++i) {
    colormap[0][i] = entries[i].Blue;
    colormap[1][i] = entries[i].Green;
    colormap[2][i] = entries[i].Red;
  }
  codec.colormap = colormap;
  codec.actual_number_of_colors = static_cast<int>(count);
}

}  // namespace

void SetUpDecoder(TJpegImage& image, TJpegCodecContext& context) {
  PrepareDecompressor(context);
  InstallProgressMonitor(context, &image);
  TJPEGData& data = image.SharedData();
  TStream& bytes = data.Bytes ? *data.Bytes : NoBytes();
  bytes.SetPosition(0);
  AttachStreamSource(context, bytes);
  jpeg_decompress_struct& codec = context.Decompress;
  CodecCall(context, [&] { return jpeg_read_header(&codec, TRUE); });

  codec.scale_num = 1;
  codec.scale_denom = 1u << static_cast<unsigned>(image.reduce_by_);
  codec.do_block_smoothing = image.block_smoothing_;
  // Colour rows go into the bitmap as they come: blue, green, red.
  if (codec.out_color_space == JCS_RGB) codec.out_color_space = JCS_EXT_BGR;
  if (image.gray_output_) codec.out_color_space = JCS_GRAYSCALE;
  // CMYK (and YCCK) output is converted by the decoder and always gives true colour.
  if (codec.out_color_space != JCS_CMYK && (image.output_depth_ == TJpegOutputDepth::odPalette ||
                                            codec.out_color_space == JCS_GRAYSCALE)) {
    codec.quantize_colors = TRUE;
    codec.desired_number_of_colors = kQuantizedColors;
  }
  if (image.decode_speed_ == TJpegDecodeSpeed::dsFastest) {
    codec.dct_method = JDCT_IFAST;
    codec.two_pass_quantize = FALSE;
    codec.dither_mode = JDITHER_ORDERED;
  }
  context.FinalDctMethod = codec.dct_method;
  context.FinalTwoPass = codec.two_pass_quantize;
  context.FinalDither = codec.dither_mode;
  // Showing the scans of a progressive file: fast and coarse while they come in, the chosen
  // quality only for the last pass.
  if (image.show_scans_ && CodecCall(context, [&] { return jpeg_has_multiple_scans(&codec); })) {
    codec.enable_2pass_quant = codec.two_pass_quantize;
    codec.dct_method = JDCT_IFAST;
    codec.two_pass_quantize = FALSE;
    codec.dither_mode = JDITHER_ORDERED;
    codec.buffered_image = TRUE;
  }
}

// One DecodeBitmap call: the codec context and the working state of the decode.
class TJpegDecoding {
 public:
  TJpegDecoding(TJpegImage& image, const TJpegDecodeOptions* options, bool force_true_color)
      : image_(image),
        data_(image.shared_data_),
        options_(options),
        force_true_color_(force_true_color),
        bitmap_(*image.decoded_bitmap_),
        result_(&bitmap_),
        codec_(context_.Decompress) {}

  TBitmap* Run() {
    if (CheckStop(false)) return result_;
    try {
      SetUpDecoder(image_, context_);
      if (CheckStop(false)) return result_;
      Decode();
    } catch (const EAbort&) {
      // An abort ends the decode silently; the bitmap keeps what was decoded so far.
    }
    return result_;
  }

 private:
  void Decode() {
    palette_output_ = codec_.quantize_colors != FALSE;
    bitmap_.SetSize(0, 0);
    bitmap_.SetPixelFormat(force_true_color_ || !palette_output_ ? TPixelFormat::pf24bit
                                                                 : TPixelFormat::pf8bit);
    image_.Progress(image_, TProgressStage::psStarting, 0, false, TRect{}, "");
    try {
      DecodePasses();
    } catch (...) {
      End(0);
      throw;
    }
    End(100);
  }

  void End(uint8_t percent) {
    const bool codec_ok = percent == 100;
    if (bitmap_.PixelFormat() == TPixelFormat::pf8bit && HasMargins()) {
      // The margins took their colour indexes before the bitmap had its final palette.
      GiveBitmapTheBrushColour(codec_ok);
      FillMargins();
    }
    FillUndecodedRows(codec_ok);
    cmyk_buffer_ = std::vector<uint8_t>();
    const bool palette_modified = image_.PaletteModified();
    image_.Progress(image_, TProgressStage::psEnding, percent, palette_modified, TRect{}, "");
    if (palette_modified) image_.Changed();
  }

  void DecodePasses() {
    // A held palette steers colour palette output. Gray output makes its own gray levels, which
    // the held colours could not show, and CMYK gives true colour: both keep the palette.
    if (image_.held_palette_ != 0) {
      if (image_.output_depth_ == TJpegOutputDepth::odPalette) {
        if (palette_output_ && codec_.out_color_space != JCS_GRAYSCALE) {
          ColormapFromPalette(context_, image_.held_palette_);
          GiveBitmapPalette(bitmap_, CopyPalette(image_.held_palette_));
          may_build_palette_ = false;
        }
      } else {
        DeletePalette(image_.held_palette_);
        image_.held_palette_ = 0;
      }
    }
    if (CheckStop(false)) return;

    CheckOutputFits();
    CodecCall(context_, [&] { return jpeg_start_decompress(&codec_); });

    if (options_) {
      bitmap_.Canvas().Brush.Style = TBrushStyle::bsSolid;
      bitmap_.Canvas().Brush.Color = options_->Background;
    }
    margin_left_ = options_ ? options_->MarginLeft : 0;
    margin_top_ = options_ ? options_->MarginTop : 0;
    bitmap_.SetSize(static_cast<int32_t>(codec_.output_width) + margin_left_ +
                        (options_ ? options_->MarginRight : 0),
                    static_cast<int32_t>(codec_.output_height) + margin_top_ +
                        (options_ ? options_->MarginBottom : 0));
    // New bitmap area takes the brush colour: the margins now, the picture's rows wherever the
    // decode does not reach them (FillUndecodedRows).
    if (options_) FillMargins();

    // Several rows per codec call only where rows follow each other top-down in memory; the
    // platform's bitmaps are bottom-up, so in practice it is one row per call.
    const int64_t stride = bitmap_.Height() > 1 ? bitmap_.ScanLine(1) - bitmap_.ScanLine(0)
                                                : -int64_t{bitmap_.RowBytes()};
    rows_per_call_ = stride > 0 && stride % 4 == 0 ? std::max(codec_.rec_outbuf_height, 1) : 1;
    row_pointers_.resize(static_cast<size_t>(rows_per_call_));
    if (codec_.out_color_space == JCS_CMYK)
      cmyk_buffer_.resize(static_cast<size_t>(rows_per_call_) * codec_.output_width * 4);
    if (CheckStop(false)) return;

    if (codec_.buffered_image) {
      int32_t shown = 0;
      for (;;) {
        const int status = CodecCall(context_, [&] { return jpeg_consume_input(&codec_); });
        CheckScanLimits(context_);
        if (status == JPEG_REACHED_EOI) break;
        // Each shown scan is a whole output pass: past a few, the rest is only taken in.
        if (shown == kMaxShownScans) continue;
        ++shown;
        CodecCall(context_, [&] { return jpeg_start_output(&codec_, codec_.input_scan_number); });
        if (context_.ProgressRecord.completed_passes == 0 && codec_.colormap != nullptr &&
            bitmap_.PixelFormat() == TPixelFormat::pf8bit && may_build_palette_)
          TakeCodecPalette();
        if (!TransferRows()) return;
        CodecCall(context_, [&] { return jpeg_finish_output(&codec_); });
      }
      codec_.dct_method = context_.FinalDctMethod;
      codec_.dither_mode = context_.FinalDither;
      // The final pass chooses its own colours, unless they were given from outside.
      if (context_.FinalTwoPass && may_build_palette_) {
        codec_.two_pass_quantize = TRUE;
        codec_.colormap = nullptr;
      }
      CodecCall(context_, [&] { return jpeg_start_output(&codec_, codec_.input_scan_number); });
    }

    if (CheckStop(false)) return;
    if ((!codec_.buffered_image || context_.FinalTwoPass) && codec_.colormap != nullptr &&
        may_build_palette_)
      TakeCodecPalette();

    if (CheckStop(false)) return;
    if (!TransferRows()) return;
    if (codec_.output_scanline < codec_.output_height) {
      // The data ends above the last rows: the codec is left unfinished rather than made to
      // invent them, and the rows get the brush colour.
      FillUndecodedRows(true);
      ReportRowsToTheEnd();
      return;
    }
    if (codec_.buffered_image) CodecCall(context_, [&] { return jpeg_finish_output(&codec_); });
    if (!CheckStop(false)) CodecCall(context_, [&] { return jpeg_finish_decompress(&codec_); });
  }

  // Output rows from the top that the file's data reaches: all of them, unless every scan taken
  // in so far ran out of data; then as many iMCU rows as the furthest of them reached. The scan
  // of a single-scan file counts only when it met the end of the image: other markers may still
  // be followed by what the codec refuses when it finishes, and it should still refuse it.
  JDIMENSION RowsWithData() const {
    const TJpegDataEnd& end = context_.DataEnd;
    if (end.Scans == 0 || end.Scans < codec_.input_scan_number) return codec_.output_height;
    if (!multi_scan_ && end.Marker != JPEG_EOI) return codec_.output_height;
    const auto rows_per_imcu_row =
        static_cast<JDIMENSION>(codec_.max_v_samp_factor * codec_.min_DCT_scaled_size);
    return std::min<JDIMENSION>(codec_.output_height, end.Reach * rows_per_imcu_row);
  }

  bool HasMargins() const {
    return options_ && (options_->MarginLeft > 0 || options_->MarginTop > 0 ||
                        options_->MarginRight > 0 || options_->MarginBottom > 0);
  }

  void FillMargins() {
    const int32_t width = bitmap_.Width(), height = bitmap_.Height();
    const int32_t right = margin_left_ + static_cast<int32_t>(codec_.output_width);
    const int32_t bottom = margin_top_ + static_cast<int32_t>(codec_.output_height);
    TCanvas& canvas = bitmap_.Canvas();
    canvas.FillRect(Rect(0, 0, width, margin_top_));
    canvas.FillRect(Rect(0, margin_top_, margin_left_, bottom));
    canvas.FillRect(Rect(right, margin_top_, width, bottom));
    canvas.FillRect(Rect(0, bottom, width, height));
  }

  // The picture's rows below those the decode wrote in any pass take the brush colour (white
  // unless options say otherwise), however the decode ended.
  void FillUndecodedRows(bool may_take_codec_palette) {
    const auto top = static_cast<int32_t>(rows_written_);
    const auto bottom = static_cast<int32_t>(codec_.output_height);
    if (top >= bottom) return;
    if (bitmap_.PixelFormat() == TPixelFormat::pf8bit)
      GiveBitmapTheBrushColour(may_take_codec_palette);
    bitmap_.Canvas().FillRect(Rect(margin_left_, margin_top_ + top,
                                   margin_left_ + static_cast<int32_t>(codec_.output_width),
                                   margin_top_ + bottom));
    rows_written_ = codec_.output_height;
  }

  // The rows filled after the data ended are final too: one last checkpoint for them.
  void ReportRowsToTheEnd() {
    if (!options_ || !options_->OnRowsReady) return;
    TJpegRowsInfo info;
    info.Sender = &image_;
    info.TargetBitmap = &bitmap_;
    info.CurrentRow = info.LastNewRow = static_cast<int32_t>(codec_.output_height) - 1;
    info.FirstNewRow = last_reported_row_ + 1;
    last_reported_row_ = info.LastNewRow;
    bool stop = false;
    options_->OnRowsReady(info, stop);
    if (stop) result_ = nullptr;
  }

  // The codec must deliver what a bitmap row takes, and the bitmap and the codec's buffers must
  // be possible, before the codec allocates anything for the output.
  void CheckOutputFits() {
    CodecCall(context_, [&] { jpeg_calc_output_dimensions(&codec_); });
    // The codec keeps the coefficients of the whole picture for the scans of a multi-scan file:
    // they are counted before it allocates them.
    multi_scan_ = CodecCall(context_, [&] { return jpeg_has_multiple_scans(&codec_); });
    if (multi_scan_) {
      const TMemoryStream& bytes = *data_->Bytes;
      CheckFileScans(bytes.Memory(), static_cast<size_t>(bytes.DataSize()), codec_);
    }
    LimitCodecMemory(context_);
    // Palette output quantizes gray or colour: the colour map has one row or three (blue,
    // green, red). Files of other component counts have no colours to map.
    const bool convertible =
        palette_output_ ? codec_.output_components == 1 &&
                              (codec_.out_color_components == 1 || codec_.out_color_components == 3)
                        : codec_.output_components == (codec_.out_color_space == JCS_CMYK ? 4 : 3);
    if (!convertible) RaiseJpegError(JERR_CONVERSION_NOTIMPL);
    const int64_t width = int64_t{codec_.output_width} +
                          (options_ ? int64_t{options_->MarginLeft} + options_->MarginRight : 0);
    const int64_t height = int64_t{codec_.output_height} +
                           (options_ ? int64_t{options_->MarginTop} + options_->MarginBottom : 0);
    const int bits = BitsPerPixel(bitmap_.PixelFormat());
    const int64_t row_bytes = (width * bits + 31) / 32 * 4;
    if (width > std::numeric_limits<int32_t>::max() ||
        height > std::numeric_limits<int32_t>::max() ||
        row_bytes * height > TBitmap::kMaxPixelBytes)
      throw EInvalidGraphic(Format("Bitmap of %lld x %lld pixels is too large",
                                   static_cast<long long>(width), static_cast<long long>(height)));
  }

  // An 8-bit bitmap shows the brush colour only through its palette: the codec's palette
  // (taken now when the decode stopped before it was, unless a codec error ended it) and the
  // brush colour in a free entry where the palette lacks it; where none is free, the nearest.
  void GiveBitmapTheBrushColour(bool may_take_codec_palette) {
    if (bitmap_.GetPalette() == 0 && may_take_codec_palette && codec_.colormap != nullptr &&
        may_build_palette_)
      TakeCodecPalette();
    const TColor brush = bitmap_.Canvas().Brush.Color;
    TPaletteEntry wanted;
    wanted.Red = GetRValue(brush);
    wanted.Green = GetGValue(brush);
    wanted.Blue = GetBValue(brush);
    std::vector<TPaletteEntry> entries = GetPaletteEntries(bitmap_.GetPalette(), 0, 256);
    const bool present = std::any_of(entries.begin(), entries.end(), [&](const TPaletteEntry& e) {
      return e.Red == wanted.Red && e.Green == wanted.Green && e.Blue == wanted.Blue;
    });
    if (present || entries.size() >= 256) return;
    entries.push_back(wanted);
    GiveBitmapPalette(bitmap_, CreatePalette(entries));
    image_.SetPaletteModified(true);
  }

  void TakeCodecPalette() {
    GiveBitmapPalette(bitmap_, PaletteFromColormap(codec_));
    image_.SetPaletteModified(true);
  }

  // One output pass into the bitmap, from its top row down as far as the file's data reaches;
  // false when OnRowsReady stopped it.
  bool TransferRows() {
    const int32_t bytes_per_pixel = bitmap_.PixelFormat() == TPixelFormat::pf8bit ? 1 : 3;
    const size_t x_offset = static_cast<size_t>(margin_left_) * bytes_per_pixel;
    int32_t y = margin_top_;
    while (codec_.output_scanline < RowsWithData()) {
      const int32_t rows = ReadRowBatch(y, x_offset);
      if (rows <= 0) break;  // a codec that never suspends always delivers
      y += rows;
      rows_written_ = std::max(rows_written_, codec_.output_scanline);
      if (CheckStop(true)) return false;
    }
    return true;
  }

  // Reads the next rows into the bitmap rows from y on; answers how many the codec delivered.
  int32_t ReadRowBatch(int32_t y, size_t x_offset) {
    const int32_t asked = static_cast<int32_t>(std::min<JDIMENSION>(
        static_cast<JDIMENSION>(rows_per_call_), codec_.output_height - codec_.output_scanline));
    const size_t width = codec_.output_width;
    if (codec_.out_color_space == JCS_CMYK) {
      for (int32_t i = 0; i < asked; ++i)
        row_pointers_[i] = &cmyk_buffer_[i * width * 4];
      const auto rows = static_cast<int32_t>(CodecCall(context_, [&] {
        return jpeg_read_scanlines(&codec_, row_pointers_.data(), static_cast<JDIMENSION>(asked));
      }));
      const bool inverted = codec_.saw_Adobe_marker != FALSE;
      if (options_ && options_->OnRawRows)
        options_->OnRawRows(image_, cmyk_buffer_.data(), rows_per_call_, inverted);
      for (int32_t i = 0; i < rows; ++i)
        ConvertCmykRow(row_pointers_[i], width, inverted, bitmap_.ScanLine(y + i) + x_offset,
                       TCmykMethod::cmWeighted);
      return rows;
    }
    for (int32_t i = 0; i < asked; ++i)
      row_pointers_[i] = bitmap_.ScanLine(y + i) + x_offset;
    const auto rows = static_cast<int32_t>(CodecCall(context_, [&] {
      return jpeg_read_scanlines(&codec_, row_pointers_.data(), static_cast<JDIMENSION>(asked));
    }));
    if (force_true_color_ && palette_output_)
      for (int32_t i = 0; i < rows; ++i)
        WidenRow(row_pointers_[i], width);
    return rows;
  }

  // A row of colour-map indexes becomes blue, green, red through the colour map, in place:
  // working from the right end, no index is overwritten before it is read.
  void WidenRow(uint8_t* row, size_t width) const {
    JSAMPARRAY colormap = codec_.colormap;
    const bool gray = codec_.out_color_components == 1;
    for (size_t i = width; i-- > 0;) {
      const uint8_t index = row[i];
      if (colormap == nullptr) {
        row[3 * i] = row[3 * i + 1] = row[3 * i + 2] = index;
        continue;
      }
      const uint8_t blue = colormap[0][index];
      row[3 * i + 1] = gray ? blue : colormap[1][index];
      row[3 * i + 2] = gray ? blue : colormap[2][index];
      row[3 * i] = blue;
    }
  }

  // Asks OnRowsReady whether to stop; with_rows after a batch of rows (a checkpoint carries
  // the new rows every kRowsPerCheckpoint rows and at the last one).
  bool CheckStop(bool with_rows) {
    if (!options_ || !options_->OnRowsReady) return false;
    TJpegRowsInfo info;
    info.Sender = &image_;
    const JDIMENSION scanline = codec_.output_scanline;
    if (with_rows && (scanline % kRowsPerCheckpoint == 0 || scanline == codec_.output_height)) {
      info.TargetBitmap = &bitmap_;
      info.StartColumn = 0;
      info.CurrentRow = static_cast<int32_t>(scanline) - 1;
      info.FirstNewRow = last_reported_row_ + 1;
      info.LastNewRow = static_cast<int32_t>(scanline) - 1;
      last_reported_row_ = static_cast<int32_t>(scanline) - 1;
    }
    bool stop = false;
    options_->OnRowsReady(info, stop);
    if (stop) result_ = nullptr;
    return stop;
  }

  TJpegImage& image_;
  // The codec reads the bytes where they lie: they stay while it does, whatever a handler does
  // to the image meanwhile.
  const TSharedImageRef<TJPEGData> data_;
  const TJpegDecodeOptions* options_;
  const bool force_true_color_;
  TBitmap& bitmap_;
  TBitmap* result_;
  TJpegCodecContext context_;
  jpeg_decompress_struct& codec_;
  bool may_build_palette_ = true;
  bool palette_output_ = false;
  bool multi_scan_ = false;
  int32_t margin_left_ = 0;
  int32_t margin_top_ = 0;
  JDIMENSION rows_written_ = 0;  // the most rows from the top that any pass wrote
  int32_t rows_per_call_ = 1;
  std::vector<JSAMPROW> row_pointers_;
  std::vector<uint8_t> cmyk_buffer_;
  int32_t last_reported_row_ = -1;
};

TBitmap* TJpegImage::DecodeBitmap(const TJpegDecodeOptions* options, bool force_true_color) {
  if (options && (options->MarginLeft < 0 || options->MarginRight < 0 || options->MarginTop < 0 ||
                  options->MarginBottom < 0))
    throw EInvalidGraphicOperation("Decode margins cannot be negative");
  if (options && options->Reload) DropBitmap();
  if (decoded_bitmap_) return decoded_bitmap_.get();
  decoded_bitmap_ = std::make_unique<TBitmap>();
  TJpegDecoding decoding(*this, options, force_true_color);
  return decoding.Run();
}

void TJpegImage::UpdateReducedSize() {
  if (!reduced_size_stale_) return;
  if (!shared_data_->Bytes || shared_data_->Bytes->DataSize() == 0) {
    reduced_width_ = reduced_height_ = 0;  // nothing to measure
    return;
  }
  TJpegCodecContext context;
  SetUpDecoder(*this, context);
  RemoveProgressMonitor(context);
  jpeg_decompress_struct& codec = context.Decompress;
  CodecCall(context, [&] { jpeg_calc_output_dimensions(&codec); });
  reduced_width_ = static_cast<int32_t>(codec.output_width);
  reduced_height_ = static_cast<int32_t>(codec.output_height);
  write_progressive_ = CodecCall(context, [&] { return jpeg_has_multiple_scans(&codec); });
  reduced_size_stale_ = false;
}

}  // namespace vestrel
