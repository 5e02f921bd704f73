#include "imaging/uImgUtils.h"

#include <cctype>
#include <cstring>

#include "gif/GifScreenRender.h"
#include "imaging/uPng.h"
#include "jpeg/jpeg_image.h"
#include "platform/exceptions.h"

namespace vestrel {

TImageFormat DetectImageFormat(TStream& stream) {
  try {
    const int64_t start = stream.Position();
    if (stream.Size() - start <= 3) return TImageFormat::ifUnknown;
    uint8_t head[3];
    stream.ReadBuffer(head, 3);
    char upper[3];
    for (int i = 0; i < 3; ++i)
      upper[i] = static_cast<char>(std::toupper(head[i]));
    if (std::memcmp(upper, "GIF", 3) == 0) return TImageFormat::ifGif;
    if (head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return TImageFormat::ifJpeg;
    if (head[0] == 'B' && head[1] == 'M') return TImageFormat::ifBmp;
    stream.SetPosition(start);
    return IsPngStream(stream) ? TImageFormat::ifPng : TImageFormat::ifUnknown;
  } catch (const std::exception&) {
    return TImageFormat::ifUnknown;
  }
}

void LoadGifToBitmap(TStream& stream, TBitmap& bitmap) {
  // The first frame on a white logical screen grown to hold the frame, so that a frame that
  // does not start at (0, 0) is drawn whole at its place.
  RenderFirstFrameOnScreen(stream, bitmap);
}

void LoadJpegToBitmap(TStream& stream, TBitmap& bitmap) {
  TJpegImage image;
  image.LoadFromStream(stream);
  bitmap.Assign(image);
}

void LoadPngToBitmap(TStream& stream, TBitmap& bitmap) {
  TPngFile png;
  png.OpenStream(stream);
  png.ConvertToBitmap(bitmap);
}

bool LoadImageToBitmap(TStream& stream, TBitmap& bitmap) {
  stream.SetPosition(0);
  const TImageFormat format = DetectImageFormat(stream);
  stream.SetPosition(0);
  switch (format) {
    case TImageFormat::ifGif:
      LoadGifToBitmap(stream, bitmap);
      return true;
    case TImageFormat::ifJpeg:
      LoadJpegToBitmap(stream, bitmap);
      return true;
    case TImageFormat::ifPng:
      LoadPngToBitmap(stream, bitmap);
      return true;
    case TImageFormat::ifBmp:
      bitmap.LoadFromStream(stream);
      return true;
    case TImageFormat::ifUnknown:
      break;
  }
  return false;
}

}  // namespace vestrel
