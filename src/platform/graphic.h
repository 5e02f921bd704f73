// TGraphic: the base of every picture class (bitmap, GIF, JPEG).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/types.h"

namespace vestrel {

class TCanvas;
class TStream;
class TGraphic;

// Stages of a long operation (decoding, encoding) reported through OnProgress.
enum class TProgressStage { psStarting, psRunning, psEnding };

// Progress report: the stage, the whole percentage done, whether the part in rect is worth
// repainting now, and an optional message.
using TProgressEvent =
    std::function<void(TGraphic& sender, TProgressStage stage, uint8_t percent_done,
                       bool redraw_now, const TRect& rect, const std::string& message)>;

class TGraphic {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  virtual ~TGraphic() = default;

  virtual const char* ClassName() const = 0;

  // Assign copies a picture from source; the default lets the source try AssignTo and
  // raises EConvertError "Cannot assign a %s to a %s" when neither side knows the other.
  virtual void Assign(TGraphic& source);
  virtual void AssignTo(TGraphic& dest);

  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;
  virtual bool GetEmpty() = 0;
  virtual int32_t GetWidth() = 0;
  virtual int32_t GetHeight() = 0;
  virtual void SetWidth(int32_t value) = 0;
  virtual void SetHeight(int32_t value) = 0;

  // Property streaming: the picture's own bytes; the defaults go through Load/SaveToStream.
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream);

  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
  virtual void LoadFromClipboardFormat(uint16_t format, THandle data, HPalette palette) = 0;
  virtual void SaveToClipboardFormat(uint16_t& format, THandle& data, HPalette& palette) = 0;

  virtual HPalette GetPalette() { return 0; }
  virtual void SetPalette(HPalette) {}
  virtual bool GetTransparent() { return transparent_; }
  virtual void SetTransparent(bool value);

  // Two pictures are equal when they save to the same bytes.
  virtual bool Equals(TGraphic& other);

  // Marks the picture modified and tells whoever listens.
  virtual void Changed();

  // Fires OnProgress when it is assigned; whatever the handler raises passes on.
  virtual void Progress(TGraphic& sender, TProgressStage stage, uint8_t percent_done,
                        bool redraw_now, const TRect& rect, const std::string& message);

  bool Empty() { return GetEmpty(); }
  int32_t Width() { return GetWidth(); }
  int32_t Height() { return GetHeight(); }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }
  bool PaletteModified() const { return palette_modified_; }
  void SetPaletteModified(bool value) { palette_modified_ = value; }

  std::function<void(TGraphic&)> OnChange;
  TProgressEvent OnProgress;

 private:
  bool modified_ = false;
  bool palette_modified_ = false;
  bool transparent_ = false;
};

}  // namespace vestrel
