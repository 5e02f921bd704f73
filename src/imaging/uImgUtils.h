// Stored pictures of unknown format: the format is told by the first bytes and the stream goes
// to the matching decoder, which leaves a bitmap behind.
#pragma once

#include "platform/bitmap.h"
#include "platform/stream.h"

namespace vestrel {

enum class TImageFormat { ifUnknown = 0, ifGif = 1, ifJpeg = 2, ifPng = 3, ifBmp = 4 };

// Examines the bytes from the stream's position (and leaves the position wherever it stopped):
// "GIF" in any letter case, FF D8 FF, "BM", then the PNG signature. At least four bytes must
// remain. Never raises: a failing stream is ifUnknown.
TImageFormat DetectImageFormat(TStream& stream);

// Decodes the whole stream, whatever its position, into bitmap; true when the format was known
// and the decoder returned. An unknown format leaves bitmap untouched and gives false. Decoder
// errors pass through (the bitmap may then be partly changed). The stream stays the caller's.
bool LoadImageToBitmap(TStream& stream, TBitmap& bitmap);

// The decoder paths, each on a stream positioned at 0.
void LoadGifToBitmap(TStream& stream, TBitmap& bitmap);
void LoadJpegToBitmap(TStream& stream, TBitmap& bitmap);
void LoadPngToBitmap(TStream& stream, TBitmap& bitmap);

}  // namespace vestrel
