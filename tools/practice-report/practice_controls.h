// What the practice program's windows share: child controls, fonts, click-here links and the
// count of open top-level windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vestrel {

// The colour of a click-here link; the instruction pictures' script finds links by it.
constexpr COLORREF kLinkColor = RGB(0, 0, 255);

struct TPracticeFonts {
  HFONT Text;    // the dialogs' usual font
  HFONT Bold;    // headings
  HFONT Link;    // underlined, for click-here links
  HFONT Report;  // fixed-pitch, for the report text
};

// Made on first use, kept for the run.
const TPracticeFonts& PracticeFonts();

HWND AddControl(HWND parent, const char* window_class, const char* text, DWORD style, int x, int y,
                int width, int height, int id, HFONT font);

// One piece of a line of text; a link piece reports clicks to the line's parent as WM_COMMAND
// with its id (and STN_CLICKED).
struct TTextRun {
  std::string Text;
  int LinkId = 0;  // 0: plain text
};

// A one-line control that draws its pieces one after the other, links blue and underlined.
HWND AddTextLine(HWND parent, int x, int y, int width, std::vector<TTextRun> runs);

// The program ends when its last top-level window is gone.
void TopLevelOpened();
void TopLevelClosed();

}  // namespace vestrel
