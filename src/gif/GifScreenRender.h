// The GIF picture as the image loader shows it: the first frame on a white logical screen.
#pragma once

namespace vestrel {

class TBitmap;
class TStream;

// Loads the GIF from the stream's position to its end and makes bitmap a 24-bit picture the
// size of the logical screen, grown where the first frame reaches past it (the larger of the
// screen width and the frame's left + width; likewise the height), filled white, with the
// first frame drawn at its position. Transparent pixels and pixels the frame's data does not
// reach stay white. Raises the parser's and the decoder's errors (a file whose parse fails, so
// that loading selects no frame, raises the parse error; one without any frame fails in the
// frame list's index check), and refuses a picture with more than kMaxUnfilledPixels that
// the frame's data cannot fill, before its bitmap is made.
void RenderFirstFrameOnScreen(TStream& stream, TBitmap& bitmap);

}  // namespace vestrel
