// Rendering one frame: into its own bitmap (sized to the frame, with its palette and its
// plain text) or into a caller's bitmap at the frame's position.
#include "gif/QxGifData.h"
#include "gif/QxGifDecoder.h"
#include "gif/ShowEventError.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"

namespace vestrel {

void TGIFFrame::Render(TBitmap& target, bool standalone) {
  const TImageDescriptor& descriptor = *descriptor_;
  // The descriptor's table is the local one when there is one, else the global one.
  const TColorTable* colors = descriptor.ColorTable();
  if (!colors) throw EInvalidGraphicOperation("No color table");
  TPoint offset{descriptor.Left, descriptor.Top};
  if (standalone) {
    CheckFillable(descriptor.Width, descriptor.Height);
    target.SetSize(descriptor.Width, descriptor.Height);
    offset = TPoint{};
    target.SetPalette(colors->MakePalette());
  }
  TDecoder decoder(raster_->CodeSize, raster_->Stream);
  decoder.Decode(target, descriptor.Width, descriptor.Height, descriptor.Interlaced(),
                 Transparent ? TransparentIndex : -1, offset, *colors);
  if (&target == bitmap_.get()) DrawPlainText(target);
}

void TGIFFrame::DrawPlainText(TBitmap& target) {
  if (!extensions_) return;
  const TColorTable* colors = descriptor_->ColorTable();
  TCanvas& canvas = target.Canvas();
  for (int32_t i = 0; i < extensions_->Count(); ++i) {
    const auto* text = dynamic_cast<const TPlainTextExtension*>(extensions_->Items(i));
    if (!text) continue;
    ShowEventError([&] {
      canvas.Font.Height = text->CellHeight;
      const TBackgroundMode old_mode = canvas.BackgroundMode;
      const TColor old_background = canvas.BackgroundColor;
      if (colors) {
        canvas.Font.Color = colors->GetColor(text->ForegroundIndex);
        canvas.BackgroundMode = TBackgroundMode::bmOpaque;
        canvas.BackgroundColor = colors->GetColor(text->BackgroundColorIndex);
      }
      // Only the first line is drawn, clipped to the text grid.
      if (!text->Lines.empty())
        canvas.TextRect(Rect(text->GridLeft, text->GridTop, text->GridLeft + text->GridWidth,
                             text->GridTop + text->GridHeight),
                        text->GridLeft, text->GridTop, text->Lines.front());
      if (colors) {
        canvas.BackgroundColor = old_background;
        canvas.BackgroundMode = old_mode;
      }
    });
  }
}

}  // namespace vestrel
