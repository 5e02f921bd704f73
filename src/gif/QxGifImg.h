// TGIFImage: the GIF graphic. It holds a shared, reference-counted TGIFData, a current frame
// and a trigger in a timer pool shared by all GIF images, meant to step through the frames
// (created disabled: a picture shows its current frame until a client enables the trigger).
#pragma once

#include <cstdint>

#include "gif/QxGifData.h"
#include "platform/graphic.h"

namespace vestrel {

class TBitmap;
class TQxTimerPool;

class TGIFImage : public TGraphic {
 public:
  TGIFImage();
  ~TGIFImage() override;

  const char* ClassName() const override { return "TGIFImage"; }

  // A null source empties the image; another TGIFImage shares its data and frame index; any
  // other graphic raises EInvalidGraphicOperation "Cannot assign to TGIFImage".
  void Assign(TGraphic& source) override;
  void Assign(TGraphic* source);

  // Stretches the current frame's own bitmap into rect.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  bool GetEmpty() override;
  // The logical screen's size.
  int32_t GetWidth() override;
  int32_t GetHeight() override;
  // Only noted (limited to the screen's size); the picture is not resized.
  void SetWidth(int32_t value) override;
  void SetHeight(int32_t value) override;

  // Property streaming: a 32-bit little-endian byte count, then the stored bytes.
  void ReadData(TStream& stream) override;
  void WriteData(TStream& stream) override;
  // Everything from the stream's position to its end becomes the stored bytes.
  void LoadFromStream(TStream& stream) override;
  // Writes the stored bytes unchanged; raises "No GIF data" when there are none.
  void SaveToStream(TStream& stream) override;
  void LoadFromClipboardFormat(uint16_t format, THandle data, HPalette palette) override;
  void SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) override;

  int32_t FrameCount();
  int32_t FrameIndex() const { return frame_index_; }
  // Clamps to the frames there are, sets the trigger's interval to the frame's delay and
  // signals a change.
  void SetFrameIndex(int32_t index);
  // The next frame, after the last the first.
  void NextFrame();
  // The trigger's handler.
  void AnimationTick(TQxTimerPool* sender, int32_t handle, int32_t interval_ticks,
                     int32_t elapsed_ticks);

  // The current frame rendered into its own bitmap.
  TBitmap& CurrentBitmap();
  // Renders the current frame into target at the frame's position, without resizing target
  // or changing its palette.
  void DrawFrame(TBitmap& target);
  // The current frame's width (X) and height (Y).
  TPoint GetFrameSize();

  TGIFData& Data() { return *data_; }
  int32_t TriggerHandle() const { return trigger_handle_; }

 private:
  void ClearData();
  void LoadData(int64_t count, TStream& stream);

  int32_t trigger_handle_ = -1;
  TGIFData* data_ = nullptr;  // one reference is ours
  int32_t frame_index_ = -1;
  int32_t set_width_value_ = 0;
  int32_t set_height_value_ = 0;
};

// The pool all GIF images keep their triggers in; null while no image has one.
TQxTimerPool* SharedTimerPool();

}  // namespace vestrel
