#include "gif/QxGifImg.h"

#include <algorithm>
#include <memory>

#include "gif/QxTimer.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

// Freed with its last trigger or, failing that, at the end of the program.
std::unique_ptr<TQxTimerPool>& Pool() {
  static std::unique_ptr<TQxTimerPool> pool;
  return pool;
}

// The largest count a 32-bit length field can announce.
constexpr int64_t kMaxStoredBytes = 0x7FFFFFFF;

}  // namespace

TQxTimerPool* SharedTimerPool() {
  return Pool().get();
}

// The handler of an image's trigger; a type of its own, so that the image can tell its trigger
// from one that took over its handle.
struct AnimationHandler {
  TGIFImage* image;
  void operator()(TQxTimerPool* sender, int32_t handle, int32_t interval, int32_t elapsed) const {
    image->AnimationTick(sender, handle, interval, elapsed);
  }
};

TGIFImage::TGIFImage() {
  data_ = new TGIFData;
  data_->AddRef();
  if (!Pool()) {
    Pool() = std::make_unique<TQxTimerPool>();
    Pool()->DefEnabled = false;
  }
  trigger_handle_ = Pool()->AddTrigger(10, AnimationHandler{this});
}

TGIFImage::~TGIFImage() {
  ReleaseGIFData(data_);
  if (!Pool() || trigger_handle_ == -1) return;
  // A client may have removed the trigger through the pool already, and its handle may have
  // gone to another image since: only a trigger that still calls this image is removed, and
  // nothing its removal raises leaves the destructor.
  try {
    TQxTimerPool& pool = *Pool();
    const TTrigger* own = pool.ForEachTrigger(
        [this](TTrigger& trigger, intptr_t) {
          const auto* handler = trigger.OnTrigger.target<AnimationHandler>();
          return !(trigger.Handle() == trigger_handle_ && handler && handler->image == this);
        },
        0);
    if (own) pool.RemoveTrigger(trigger_handle_);
    // A pool that is delivering a tick or removing a trigger right now (this image may be
    // freed by a handler) goes when that has ended, unless an image made meanwhile has a
    // trigger in it.
    if (pool.Busy())
      pool.AfterTick([] {
        if (Pool() && Pool()->TriggerCount() == 0) Pool().reset();
      });
    else if (pool.TriggerCount() == 0)
      Pool().reset();
  } catch (...) {
  }
}

// --- Frames -------------------------------------------------------------------------------

int32_t TGIFImage::FrameCount() {
  return data_ ? data_->FrameCount() : 0;
}

void TGIFImage::SetFrameIndex(int32_t index) {
  if (!data_) return;
  const int32_t count = FrameCount();
  if (index >= count) index = count - 1;
  if (index < 0) index = count > 0 ? 0 : -1;
  if (index == frame_index_) return;
  frame_index_ = index;
  if (index >= 0 && Pool() && trigger_handle_ != -1)
    Pool()->SetTriggerInterval(trigger_handle_, data_->FrameDelay(index) * 10);
  Changed();
}

void TGIFImage::NextFrame() {
  if (frame_index_ < FrameCount() - 1)
    SetFrameIndex(frame_index_ + 1);
  else
    SetFrameIndex(0);
}

void TGIFImage::AnimationTick(TQxTimerPool*, int32_t, int32_t, int32_t) {
  NextFrame();
}

TBitmap& TGIFImage::CurrentBitmap() {
  return data_->FrameBitmap(frame_index_);
}

void TGIFImage::DrawFrame(TBitmap& target) {
  data_->Frame(frame_index_).Render(target, false);
}

TPoint TGIFImage::GetFrameSize() {
  return data_->FrameSize(frame_index_);
}

// --- Loading, saving and streaming ----------------------------------------------------------

void TGIFImage::ClearData() {
  frame_index_ = -1;
  ReleaseGIFData(data_);
  data_ = new TGIFData;
  data_->AddRef();
}

void TGIFImage::LoadData(int64_t count, TStream& stream) {
  ClearData();
  if (count < 0 || count > kMaxStoredBytes) throw EReadError();
  auto bytes = std::make_unique<TMemoryStream>();
  // Announced counts are checked against what the stream can deliver before anything of
  // that size is allocated.
  if (count > stream.Size() - stream.Position()) throw EReadError();
  bytes->SetSize(count);
  stream.ReadBuffer(bytes->Memory(), static_cast<int32_t>(count));
  data_->Data = std::move(bytes);
  SetFrameIndex(0);
}

void TGIFImage::LoadFromStream(TStream& stream) {
  LoadData(stream.Size() - stream.Position(), stream);
}

void TGIFImage::ReadData(TStream& stream) {
  uint8_t count[4] = {};
  ReadGIFBytes(stream, count, 4);
  LoadData(static_cast<int32_t>(count[0] | count[1] << 8 | count[2] << 16 |
                                static_cast<uint32_t>(count[3]) << 24),
           stream);
}

void TGIFImage::WriteData(TStream& stream) {
  const int64_t size = data_ && data_->Data ? data_->Data->DataSize() : 0;
  const uint32_t count = static_cast<uint32_t>(size);
  const uint8_t bytes[4] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                            static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
  stream.WriteBuffer(bytes, 4);
  if (size > 0) stream.WriteBuffer(data_->Data->Memory(), static_cast<int32_t>(size));
}

void TGIFImage::SaveToStream(TStream& stream) {
  if (GetEmpty()) throw EInvalidGraphicOperation("No GIF data");
  stream.WriteBuffer(data_->Data->Memory(), static_cast<int32_t>(data_->Data->DataSize()));
}

void TGIFImage::LoadFromClipboardFormat(uint16_t, THandle, HPalette) {}

void TGIFImage::SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) {
  CurrentBitmap().SaveToClipboardFormat(format, data, palette);
}

// --- Graphic queries and drawing ------------------------------------------------------------

bool TGIFImage::GetEmpty() {
  return !data_ || !data_->Data || data_->Data->DataSize() == 0;
}

int32_t TGIFImage::GetWidth() {
  return data_ ? data_->ScreenWidth : 0;
}

int32_t TGIFImage::GetHeight() {
  return data_ ? data_->ScreenHeight : 0;
}

void TGIFImage::SetWidth(int32_t value) {
  value = std::min(value, GetWidth());
  if (value == set_width_value_) return;
  set_width_value_ = value;
  Changed();
}

void TGIFImage::SetHeight(int32_t value) {
  value = std::min(value, GetHeight());
  if (value == set_height_value_) return;
  set_height_value_ = value;
  Changed();
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) {
  canvas.StretchDraw(rect, CurrentBitmap());
}

// --- Assignment -----------------------------------------------------------------------------

void TGIFImage::Assign(TGraphic* source) {
  if (!source) {
    ClearData();
    Changed();
    return;
  }
  Assign(*source);
}

void TGIFImage::Assign(TGraphic& source) {
  if (&source == this) return;
  if (auto* gif = dynamic_cast<TGIFImage*>(&source)) {
    gif->data_->AddRef();
    ReleaseGIFData(data_);
    data_ = gif->data_;
    frame_index_ = gif->frame_index_;
    Changed();
    return;
  }
  throw EInvalidGraphicOperation(Format("Cannot assign to %s", ClassName()));
}

}  // namespace vestrel
