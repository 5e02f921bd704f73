// The main window's design: its size, fonts and every control with its place, text and look,
// as data. The Windows build creates the window from it; tests read it natively.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace vestrel {

struct TFontStyle {
  const char* Face = "Verdana";
  int32_t Height = 13;  // character height in pixels at 96 dots per inch
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
};

enum class TControlKind {
  Label,         // static text
  LinkLabel,     // static text that looks and acts like a link; clicking it is a command
  Edit,          // single-line edit
  ReadOnlyEdit,  // single-line edit, read-only, on the button face colour
  Memo,          // multi-line, read-only, button face, vertical scroll bar, no word wrap
  Button,        // push button; clicking it is a command
  GroupBox,      // captioned frame; its controls are placed relative to it
  Bevel,         // horizontal separator line
  ImageFrame,    // framed panel: lowered outer and raised inner bevel around a 4-pixel border
  Image,         // draws a bitmap at its own size from the top-left corner, clipped
  WindowFinder,  // a crosshair dragged onto another program's window to pick it; its text is
                 // its tooltip and accessible name
};

enum class TTextAlign { Left, Right };

struct TControlRow {
  const char* Name;
  TControlKind Kind;
  const char* Parent;  // nullptr: the content panel; otherwise the name of a control above
  TRect Bounds;        // relative to the parent; a label with zero size sizes itself to its text
  const char* Text;    // as the control shows it; "&" marks the access key of buttons and labels
  TFontStyle Font;
  TTextAlign Align = TTextAlign::Left;
  bool WordWrap = false;
  bool Enabled = true;
};

constexpr char kFormCaption[] = "Vestrel";
constexpr int32_t kFormWidth = 560;  // outer size at design time
constexpr int32_t kFormHeight = 685;
constexpr TFontStyle kFormFont{};  // Verdana 13 px

// The scrolled panel that carries every control of the table.
constexpr int32_t kContentWidth = 545;
constexpr int32_t kContentHeight = 621;

// The credit panel along the bottom edge.
constexpr int32_t kCreditPanelHeight = 32;
constexpr char kCreditText[] = "Vestrel 1.0: the whole error report, ready to paste";
constexpr TFontStyle kCreditFont{"Verdana", 13, true};
// A status text too long for one line in the credit font takes two in this one.
constexpr TFontStyle kStatusCompactFont{"Verdana", 11};
// The link after the status text (what the notice offers to do), and the room between them.
constexpr TFontStyle kStatusLinkFont{"Verdana", 13, false, false, true};
constexpr int32_t kStatusLinkGap = 8;
constexpr int32_t kStatusLinkPadding = 3;  // around its text, where the focus frame goes

// An image frame's bevels (1 pixel each) and border (4 pixels) on every side.
constexpr int32_t kImageFrameInset = 6;

constexpr TColor kLinkColor = RGB(0, 0, 255);

// The design at a pixel density: every size above scaled by ScaleToDpi (pixel_density.h).
TPoint FormSizeAt(int32_t dpi);
TPoint ContentSizeAt(int32_t dpi);
int32_t ImageFrameInsetAt(int32_t dpi);
TFontStyle FontAt(const TFontStyle& design, int32_t dpi);
// A control's bounds relative to its parent at dpi.
TRect ControlBoundsAt(const TControlRow& row, int32_t dpi);

// The main window's client area: the credit panel along the bottom, the scroll box over the rest.
struct TClientLayout {
  TRect ScrollBox;
  TRect CreditPanel;
};
TClientLayout LayOutClient(TPoint client, int32_t dpi);

// The smallest client area the window may be shrunk to at dpi: the command buttons' column
// whole (Find Report, Grab and Copy end at x 390) and, above the status line, one row of
// controls with its caption and the scroll box's horizontal scroll bar.
constexpr int32_t kMinClientWidth = 400;
constexpr int32_t kMinClientHeight = kCreditPanelHeight + 72;
TPoint MinClientSizeAt(int32_t dpi);

// Every control of the content panel, in creation order: containers before what they hold and
// the keyboard focus stops (edits, buttons, memo) in focus order.
const std::vector<TControlRow>& MainFormControls();

// The row of the named control, or nullptr.
const TControlRow* FindControlSpec(const char* name);

// A control text as the window shows it: "&" marks the next character as the access key and
// "&&" stands for one "&".
std::string ShownText(const char* text);
// The access key of a control text in lower case, or 0 when it has none.
char AccessKey(const char* text);

// Whether the Tab key stops at controls of this kind.
bool IsTabStop(TControlKind kind);

// The controls that the Tab key visits, in order.
std::vector<const TControlRow*> TabOrder();

}  // namespace vestrel
