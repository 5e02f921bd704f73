#include "platform/graphic.h"

#include <algorithm>

#include "platform/exceptions.h"
#include "platform/stream.h"

namespace vestrel {

void TGraphic::Assign(TGraphic& source) {
  source.AssignTo(*this);
}

void TGraphic::AssignTo(TGraphic& dest) {
  throw EConvertError(Format("Cannot assign a %s to a %s", ClassName(), dest.ClassName()));
}

void TGraphic::ReadData(TStream& stream) {
  LoadFromStream(stream);
}

void TGraphic::WriteData(TStream& stream) {
  SaveToStream(stream);
}

void TGraphic::SetTransparent(bool value) {
  if (value != transparent_) {
    transparent_ = value;
    Changed();
  }
}

bool TGraphic::Equals(TGraphic& other) {
  if (&other == this) return true;
  TMemoryStream mine;
  TMemoryStream theirs;
  WriteData(mine);
  other.WriteData(theirs);
  return mine.DataSize() == theirs.DataSize() &&
         std::equal(mine.Memory(), mine.Memory() + mine.DataSize(), theirs.Memory());
}

void TGraphic::Changed() {
  modified_ = true;
  if (OnChange) OnChange(*this);
}

void TGraphic::Progress(TGraphic& sender, TProgressStage stage, uint8_t percent_done,
                        bool redraw_now, const TRect& rect, const std::string& message) {
  if (OnProgress) OnProgress(sender, stage, percent_done, redraw_now, rect, message);
}

}  // namespace vestrel
