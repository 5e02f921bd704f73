#include "gif/GifScreenRender.h"

#include <algorithm>

#include "gif/QxGifImg.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"

namespace vestrel {

void RenderFirstFrameOnScreen(TStream& stream, TBitmap& bitmap) {
  TGIFImage image;
  image.LoadFromStream(stream);
  // A file whose parse failed before a frame could be selected names the failure.
  if (image.FrameIndex() < 0 && image.Data().ParseFailure())
    std::rethrow_exception(image.Data().ParseFailure());
  const TPoint size = image.GetFrameSize();
  const TGIFFrame& frame = image.Data().Frame(image.FrameIndex());
  const int32_t width = std::max(image.GetWidth(), frame.Position.X + size.X);
  const int32_t height = std::max(image.GetHeight(), frame.Position.Y + size.Y);
  frame.CheckFillable(width, height);
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clWhite;
  canvas.FillRect(Rect(0, 0, width, height));
  image.DrawFrame(bitmap);
}

}  // namespace vestrel
