#include "app/win32/fonts.h"

#include <cstring>

namespace vestrel {

TFontCache::~TFontCache() {
  for (auto& entry : fonts_)
    DeleteObject(entry.second);
}

HFONT TFontCache::Get(const TFontStyle& style) {
  const Key key{style.Face, style.Height, style.Bold, style.Italic, style.Underline};
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  // A negative height asks for the character height (without internal leading) in pixels.
  HFONT font =
      CreateFontA(-style.Height, 0, 0, 0, style.Bold ? FW_BOLD : FW_NORMAL, style.Italic,
                  style.Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, style.Face);
  if (!font) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  fonts_.emplace(key, font);
  return font;
}

namespace {

SIZE Measure(HFONT font, const char* text, int width) {
  SIZE size{0, 0};
  HDC dc = GetDC(nullptr);
  if (!dc) return size;
  HGDIOBJ old = SelectObject(dc, font);
  RECT rect{0, 0, width, 0};
  // A text with an access key shows without its "&", as its control draws it.
  const UINT prefix = AccessKey(text) ? 0 : DT_NOPREFIX;
  DrawTextA(dc, text, static_cast<int>(std::strlen(text)), &rect,
            DT_CALCRECT | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE) | prefix);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  size.cx = rect.right - rect.left;
  size.cy = rect.bottom - rect.top;
  return size;
}

}  // namespace

SIZE MeasureText(HFONT font, const char* text) {
  return Measure(font, text, 0);
}

SIZE MeasureWrappedText(HFONT font, const char* text, int width) {
  return Measure(font, text, width > 0 ? width : 1);
}

}  // namespace vestrel
