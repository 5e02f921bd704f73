// The fonts of the main window, made once per look and deleted with the cache.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <tuple>

#include "app/main_form_layout.h"

namespace vestrel {

class TFontCache {
 public:
  TFontCache() = default;
  TFontCache(const TFontCache&) = delete;
  TFontCache& operator=(const TFontCache&) = delete;
  ~TFontCache();

  // The font of this look; the system's default GUI font when it cannot be made.
  HFONT Get(const TFontStyle& style);

 private:
  using Key = std::tuple<std::string, int32_t, bool, bool, bool>;
  std::map<Key, HFONT> fonts_;
};

// The size of text on one line in font, as a control shows it ("&" marking an access key).
SIZE MeasureText(HFONT font, const char* text);
// The size of text broken into lines no wider than width.
SIZE MeasureWrappedText(HFONT font, const char* text, int width);

}  // namespace vestrel
