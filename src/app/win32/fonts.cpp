#include "app/win32/fonts.h"

#include <cstring>

namespace vestrel {

TFontCache::~TFontCache() {
  for (auto& entry : fonts_)
    DeleteObject(entry.second);
}

HFONT TFontCache::Get(const TFontSpec& spec) {
  const Key key{spec.Face, spec.Height, spec.Bold, spec.Italic, spec.Underline};
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  // A negative height asks for the character height (without internal leading) in pixels.
  HFONT font =
      CreateFontA(-spec.Height, 0, 0, 0, spec.Bold ? FW_BOLD : FW_NORMAL, spec.Italic,
                  spec.Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, spec.Face);
  if (!font) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, font);
  return font;
}

SIZE MeasureText(HFONT font, const char* text) {
  SIZE size{0, 0};
  HDC dc = GetDC(nullptr);
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, font);
  RECT rect{0, 0, 0, 0};
  DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &rect,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  size.cx = rect.right - rect.left;
  size.cy = rect.bottom - rect.top;
  return size;
}

}  // namespace vestrel
