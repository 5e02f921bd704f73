// Helpers shared by the JPEG tests: codec error texts and a recorder of progress events.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "jpeg/jconsts.h"
#include "jpeg/jpeg_codec.h"
#include "platform/graphic.h"

namespace vestrel::testing {

inline std::string JpegErrorText(int code) {
  return Format(jconsts::sJPEGError, code);
}

// Runs action and answers the message of the EJPEG it raised ("" when none).
template <class Action>
inline std::string JpegErrorOf(Action action) {
  try {
    action();
  } catch (const EJPEG& e) {
    return e.Message();
  }
  return "";
}

struct ProgressCall {
  TProgressStage stage;
  int percent;
  bool redraw;
  TRect rect;
};

class ProgressLog {
 public:
  void Attach(TGraphic& graphic) {
    graphic.OnProgress = [this](TGraphic&, TProgressStage stage, uint8_t percent, bool redraw,
                                const TRect& rect, const std::string&) {
      calls.push_back({stage, percent, redraw, rect});
      if (raise_at == stage) raise();
    };
  }
  int Count(TProgressStage stage) const {
    int n = 0;
    for (const ProgressCall& c : calls)
      n += c.stage == stage;
    return n;
  }
  std::vector<ProgressCall> calls;
  TProgressStage raise_at = static_cast<TProgressStage>(-1);
  std::function<void()> raise = [] { throw EAbort(); };
};

}  // namespace vestrel::testing
