// The report contents window: a few texts and an inner panel that holds the report control (a
// "Static" showing one page of the report) and a vertical "ScrollBar", so that the report
// control lies two levels below the top-level window. Page Down on the scroll bar shows the
// next page; the last page stays.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace vestrel {

struct TReportContents {
  std::string Title;               // UTF-8
  std::vector<std::string> Pages;  // at least one
  int CloseAfter = 0;              // close at a Page Down on this page (0: never)
  int HangAfter = 0;               // stop answering at a Page Down on this page (0: never)
  bool Utf8 = false;               // the pages are UTF-8, else in the ANSI code page
};

// Shows the window (one at a time); false when it cannot be made.
bool ShowReportContents(HINSTANCE instance, const TReportContents& contents, int show);

}  // namespace vestrel
