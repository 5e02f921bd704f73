// Encoding a bitmap into the JPEG bytes of a TJpegImage.
#include <jerror.h>

#include "jpeg/jpeg_codec.h"
#include "jpeg/jpeg_image.h"

namespace vestrel {

void TJpegImage::EncodeBitmap() {
  TJpegCodecContext context;  // released last, however encoding ends
  PrepareCompressor(context);
  InstallProgressMonitor(context, this);
  try {
    if (shared_data_->Bytes) RenewData();  // the old bytes stay with the images sharing them
    TJPEGData& data = *shared_data_;
    data.Bytes = std::make_unique<TMemoryStream>();
    AttachStreamDestination(context, *data.Bytes);
    if (!decoded_bitmap_ || decoded_bitmap_->Width() == 0 || decoded_bitmap_->Height() == 0) return;

    jpeg_compress_struct& codec = context.Compress;
    codec.image_width = static_cast<JDIMENSION>(decoded_bitmap_->Width());
    codec.image_height = static_cast<JDIMENSION>(decoded_bitmap_->Height());
    data.PixelWidth = decoded_bitmap_->Width();
    data.PixelHeight = decoded_bitmap_->Height();
    // 24-bit bitmap rows hold blue, green, red bytes, which the codec takes as they are.
    codec.input_components = 3;
    codec.in_color_space = JCS_EXT_BGR;
    TBitmap rows;
    rows.Assign(*decoded_bitmap_);
    rows.SetPixelFormat(TPixelFormat::pf24bit);

    CodecCall(context, [&] { jpeg_set_defaults(&codec); });
    CodecCall(context, [&] { jpeg_set_quality(&codec, save_quality_, TRUE); });
    if (gray_output_) {
      data.IsGrayscale = true;
      CodecCall(context, [&] { jpeg_set_colorspace(&codec, JCS_GRAYSCALE); });
    }
    if (write_progressive_) CodecCall(context, [&] { jpeg_simple_progression(&codec); });

    Progress(*this, TProgressStage::psStarting, 0, false, TRect{}, "");
    try {
      CodecCall(context, [&] { jpeg_start_compress(&codec, TRUE); });
      while (codec.next_scanline < codec.image_height) {
        // The platform's rows lie bottom-up, so each row goes to the codec on its own.
        JSAMPROW row = rows.ScanLine(static_cast<int32_t>(codec.next_scanline));
        if (CodecCall(context, [&] { return jpeg_write_scanlines(&codec, &row, 1); }) == 0)
          break;  // cannot happen with a destination that never suspends; finishing then fails
      }
      CodecCall(context, [&] { jpeg_finish_compress(&codec); });
    } catch (...) {
      Progress(*this, TProgressStage::psEnding, 0, false, TRect{}, "");
      throw;
    }
    Progress(*this, TProgressStage::psEnding, 100, false, TRect{}, "");
  } catch (const EAbort&) {
    RenewData();  // an abort drops the partial bytes silently
  }
}

}  // namespace vestrel
