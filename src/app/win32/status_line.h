// The status line along the bottom of the main window: a bevelled panel that shows the credit
// text at rest and afterwards the outcome of the last command, with a link after it for what the
// notice offers to do (TStatusAction). The link is a button drawn as a link: Tab reaches it and
// Enter or Space presses it; its click reaches the main window as a command of the link's
// number.
#pragma once

#include <windows.h>

#include <string>

#include "app/capture_view.h"
#include "app/win32/controls.h"

namespace vestrel {

class TStatusLine {
 public:
  TStatusLine();
  TStatusLine(const TStatusLine&) = delete;
  TStatusLine& operator=(const TStatusLine&) = delete;

  // Makes the panel (placed later) in parent and its hidden link with the number link_id.
  bool Create(HWND parent, HINSTANCE instance, int link_id);
  HWND Panel() const { return panel_; }
  HWND Link() const { return link_; }
  // The fonts at the window's density: the text's, a smaller one for a text too long for one
  // line (which then takes two), the link's. They must outlive their use here.
  void SetFonts(HFONT text, HFONT compact_text, HFONT link, int32_t dpi);
  // Shows text (the credit text when empty) with a link for action (none for an empty text).
  void Show(const std::string& text, TStatusAction action);
  // What the link shown offers.
  TStatusAction Action() const { return action_; }
  // Places the link after the text again, once the panel's size changed.
  void LayOut();
  // Draws the link for its WM_DRAWITEM; false for any other control's.
  bool DrawItem(const DRAWITEMSTRUCT& item) const;

 private:
  TPanelLook look_;
  HWND panel_ = nullptr;
  HWND link_ = nullptr;
  HFONT link_font_ = nullptr;
  int32_t dpi_ = 96;
  TStatusAction action_ = TStatusAction::None;
};

}  // namespace vestrel
