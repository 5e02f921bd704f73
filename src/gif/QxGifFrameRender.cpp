// Rendering one frame: into its own bitmap (sized to the frame, with its palette and its
// plain text) or into a caller's bitmap at the frame's position.
#include <optional>

#include "gif/QxGifData.h"
#include "gif/QxGifDecoder.h"
#include "gif/ShowEventError.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/exceptions.h"

namespace vestrel {

namespace {

// Fills rect of target (clipped to it) with color; the canvas's brush is left as it was.
void FillWith(TBitmap& target, const TRect& rect, TColor color) {
  TCanvas& canvas = target.Canvas();
  const TBrush brush = canvas.Brush;
  canvas.Brush = TBrush{TBrushStyle::bsSolid, color};
  canvas.FillRect(rect);
  canvas.Brush = brush;
}

}  // namespace

void TGIFFrame::Render(TBitmap& target, bool standalone) {
  const TImageDescriptor& descriptor = *descriptor_;
  if (!descriptor.ColorTable()) throw EInvalidGraphicOperation("No color table");
  TPoint offset{descriptor.Left, descriptor.Top};
  if (standalone) {
    CheckFillable(descriptor.Width, descriptor.Height);
    target.SetSize(descriptor.Width, descriptor.Height);
    offset = TPoint{};
    target.SetPalette(descriptor.ColorTable()->MakePalette());
  }
  Decode(target, offset, std::nullopt);
  if (&target == bitmap_.get()) DrawPlainText(target);
}

void TGIFFrame::RenderOnBackground(TBitmap& target, TColor background) {
  const TImageDescriptor& descriptor = *descriptor_;
  Decode(target, TPoint{descriptor.Left, descriptor.Top}, background);
}

void TGIFFrame::Decode(TBitmap& target, TPoint offset, std::optional<TColor> background) {
  const TImageDescriptor& descriptor = *descriptor_;
  // The descriptor's table is the local one when there is one, else the global one.
  const TColorTable* colors = descriptor.ColorTable();
  std::optional<TDecoder> decoder;
  try {
    if (!colors) throw EInvalidGraphicOperation("No color table");
    decoder.emplace(raster_->CodeSize, raster_->Stream);
  } catch (...) {
    // Nothing of the frame can be drawn: all of it is background. (Once decoding runs, the
    // decoder itself sees to the pixels it leaves.)
    if (background)
      FillWith(target,
               Rect(offset.X, offset.Y, offset.X + descriptor.Width, offset.Y + descriptor.Height),
               *background);
    throw;
  }
  decoder->Decode(target, descriptor.Width, descriptor.Height, descriptor.Interlaced(),
                  Transparent ? TransparentIndex : -1, offset, *colors, background);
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
