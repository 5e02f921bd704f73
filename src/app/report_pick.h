// Pointing at the report window instead of typing its texts: from the window under the finder
// to the two search texts (the top-level window's title, the beginning of the first line of the
// control under the cursor), and what the status line says about it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/window_system.h"

namespace vestrel {

// The most characters (UTF-16 units) of a control's first line that become the start text.
constexpr size_t kPickedStartLength = 64;
// How long a pick waits for the control under the cursor to tell its text: a hung program must
// not stall the drag.
constexpr uint32_t kPickAnswerTimeoutMs = 250;

// The window under the finder, as the search sees it.
struct TPickedWindow {
  HWnd TopLevel = 0;  // the top-level window under the cursor; 0: nothing there
  HWnd Control = 0;   // the window right under the cursor (TopLevel itself on its frame)
  bool Own = false;   // a window of Vestrel itself
  std::string Title;  // TopLevel's title (UTF-8)
  // The beginning of the first line of Control's text (UTF-8); empty when Control is the
  // top-level window itself, has no text, its text begins with a line break, or it did not
  // answer.
  std::string Start;
  bool Refused = false;  // the system refused to ask Control its text
};

// The beginning of text's first line: up to the first CR, LF or zero character, at most
// max_units UTF-16 units, and never ending inside a surrogate pair (a pair that the limit
// would split is left out whole).
std::u16string FirstLineStart(const std::u16string& text, size_t max_units = kPickedStartLength);

// What the finder found at wnd (the deepest window under the cursor; 0 for none). Asks only the
// control's text by message, and that with a short time limit.
TPickedWindow PickWindow(TWindowSystem& windows, HWnd wnd);

// The same for the window at a point of the screen.
TPickedWindow PickWindowAt(TWindowSystem& windows, TPoint screen_point);

// Whether a drop there fills the search texts: a window of another program.
inline bool IsPickable(const TPickedWindow& picked) {
  return picked.TopLevel != 0 && !picked.Own;
}

// The status line while the finder hovers over picked: "<title>: <start>", or the title alone
// when the control has no text; empty over Vestrel itself or over nothing.
std::string HoverText(const TPickedWindow& picked);

// The status line after a drop whose search found no report control in the picked window.
std::string PickedNoReportNotice(const std::string& title, const std::string& start);

}  // namespace vestrel
