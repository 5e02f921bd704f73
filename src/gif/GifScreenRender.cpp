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
  TGIFFrame& frame = image.Data().Frame(image.FrameIndex());
  const int32_t width = std::max(image.GetWidth(), frame.Position.X + size.X);
  const int32_t height = std::max(image.GetHeight(), frame.Position.Y + size.Y);
  frame.CheckFillable(width, height);
  // Each pixel is written once: white around the frame, then the frame, which makes its
  // transparent pixels and those its data does not reach white itself.
  bitmap.SetSizeForOverwrite(TPixelFormat::pf24bit, width, height);
  const TRect inside = Rect(frame.Position.X, frame.Position.Y, frame.Position.X + size.X,
                            frame.Position.Y + size.Y);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.Brush.Color = clWhite;
  canvas.FillRect(Rect(0, 0, width, inside.Top));
  canvas.FillRect(Rect(0, inside.Top, inside.Left, inside.Bottom));
  canvas.FillRect(Rect(inside.Right, inside.Top, width, inside.Bottom));
  canvas.FillRect(Rect(0, inside.Bottom, width, height));
  frame.RenderOnBackground(bitmap, clWhite);
}

}  // namespace vestrel
