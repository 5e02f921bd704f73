#include "app/win32/status_line.h"

#include "app/main_form_layout.h"
#include "app/pixel_density.h"
#include "app/win32/fonts.h"
#include "platform/unicode_text.h"

namespace vestrel {

TStatusLine::TStatusLine() {
  look_.Outer = TBevelCut::Lowered;
  look_.Inner = TBevelCut::Raised;
  look_.Caption = kCreditText;
}

bool TStatusLine::Create(HWND parent, HINSTANCE instance, int link_id) {
  // A control parent: Tab goes into it, to the link.
  panel_ = CreatePanel(parent, instance, look_, 0, WS_EX_CONTROLPARENT, RECT{0, 0, 0, 0});
  if (panel_) link_ = CreateLinkButton(panel_, instance, link_id);
  return panel_ && link_;
}

void TStatusLine::SetFonts(HFONT text, HFONT compact_text, HFONT link, int32_t dpi) {
  look_.Font = text;
  look_.CompactFont = compact_text;
  link_font_ = link;
  dpi_ = dpi;
  if (link_) SendMessageW(link_, WM_SETFONT, reinterpret_cast<WPARAM>(link), FALSE);
  LayOut();
}

void TStatusLine::Show(const std::string& text, TStatusAction action) {
  action_ = text.empty() ? TStatusAction::None : action;
  if (link_) {
    const std::u16string caption = Utf8ToUtf16(StatusActionCaption(action_));
    SetWindowTextW(link_, reinterpret_cast<const wchar_t*>(caption.c_str()));
  }
  SetPanelCaption(panel_, look_, text.empty() ? std::string(kCreditText) : text);
  LayOut();
}

void TStatusLine::LayOut() {
  if (!panel_ || !link_) return;
  const char* caption = StatusActionCaption(action_);
  if (*caption == '\0') {
    look_.TrailingWidth = 0;
    // The focus leaves the link before it goes: to the control before it.
    if (GetFocus() == link_) {
      HWND root = GetAncestor(panel_, GA_ROOT);
      if (HWND previous = GetNextDlgTabItem(root, link_, TRUE)) SetFocus(previous);
    }
    ShowWindow(link_, SW_HIDE);
    InvalidateRect(panel_, nullptr, TRUE);
    return;
  }
  const SIZE text = MeasureText(link_font_, caption);
  const int padding = ScaleToDpi(kStatusLinkPadding, dpi_);
  const int width = text.cx + 2 * padding;
  const int height = text.cy + 2 * padding;
  const int gap = ScaleToDpi(kStatusLinkGap, dpi_);
  look_.TrailingWidth = gap + width;
  const RECT caption_rect = PanelCaptionRect(panel_, look_);
  RECT panel;
  GetClientRect(panel_, &panel);
  SetWindowPos(link_, nullptr, caption_rect.right + gap, (panel.bottom - height) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(panel_, nullptr, TRUE);
  InvalidateRect(link_, nullptr, TRUE);
}

bool TStatusLine::DrawItem(const DRAWITEMSTRUCT& item) const {
  if (!link_ || item.hwndItem != link_) return false;
  DrawLinkButton(item, link_font_, kLinkColor);
  return true;
}

}  // namespace vestrel
