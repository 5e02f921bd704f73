// Window classes and small behaviours the main window's controls need beyond the standard
// ones: bevelled panels, image controls, the link label's hand cursor, and containers that pass
// their controls' notifications on to the main window.
#pragma once

#include <windows.h>

#include <string>

#include "platform/bitmap.h"

namespace vestrel {

constexpr char kPanelClass[] = "VestrelPanel";
constexpr char kImageClass[] = "VestrelImage";

enum class TBevelCut { None, Lowered, Raised };

// How a panel looks: an outer bevel, a border of the panel's colour, an inner bevel (each bevel
// one pixel wide), and an optional caption centred in bold.
struct TPanelLook {
  TBevelCut Outer = TBevelCut::None;
  TBevelCut Inner = TBevelCut::None;
  int BorderWidth = 0;
  std::string Caption;  // UTF-8
  HFONT Font = nullptr;
  // A smaller font for a caption too long for one line, which then takes two.
  HFONT CompactFont = nullptr;
  // Room kept after the caption for a control placed there; the caption and the room are
  // centred together.
  int TrailingWidth = 0;
};

// Registers a Unicode window class of this program with the arrow cursor, unless it is
// registered already (tests make several windows); false when the system refuses.
bool RegisterWindowClassOnce(HINSTANCE instance, const wchar_t* name, WNDPROC proc, UINT style,
                             HBRUSH background);

// Registers the panel and image classes; false when the system refuses. Panels paint whole
// whenever their size changes: what they draw (bevels, a centred caption) depends on it.
bool RegisterControlClasses(HINSTANCE instance);

// A panel child window; look must outlive it. Notifications of its controls go to the
// top-level window.
HWND CreatePanel(HWND parent, HINSTANCE instance, const TPanelLook& look, DWORD style,
                 DWORD ex_style, const RECT& bounds);

// Shows caption on a panel made with look (which it changes), drawn again at once.
void SetPanelCaption(HWND panel, TPanelLook& look, const std::string& caption);

// Where a panel made with look draws its caption, in its client coordinates.
RECT PanelCaptionRect(HWND panel, const TPanelLook& look);

// A push button drawn as a link (its text in the link colour, underlined by font), which the
// keyboard reaches and presses like any button. Its parent passes WM_DRAWITEM on; the window
// that takes it calls DrawLinkButton.
HWND CreateLinkButton(HWND parent, HINSTANCE instance, int id);
void DrawLinkButton(const DRAWITEMSTRUCT& item, HFONT font, COLORREF color);

// An image control showing bitmap, which must outlive it.
HWND CreateImageControl(HWND parent, HINSTANCE instance, TBitmap& bitmap, const RECT& bounds);

// Gives an image control another bitmap (which must outlive it) and paints it again.
void SetImageBitmap(HWND image, TBitmap& bitmap);

// Makes a standard container (a group box) pass its controls' notifications, colour requests
// and focus moves on to the top-level window, as panels do.
void ForwardNotifications(HWND container);

// Shows the hand cursor over control.
void UseHandCursor(HWND control);

// Passes a message that a container received from one of its controls on to the top-level
// window; returns false for messages that are not of that kind.
bool ForwardToTopLevel(HWND container, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);

}  // namespace vestrel
