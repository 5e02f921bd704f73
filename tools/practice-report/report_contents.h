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

// The contents window answers this registered message with the number of Page Downs its
// scroll bar has received, so that a test can tell how often it was paged.
inline constexpr char kPageDownCountMessage[] = "VestrelPracticeReportPageDowns";
// Given a count N as wparam, the contents window sets the auto-reset event named
// kPageDownEventPrefix and its process id (decimal) once its scroll bar has received N Page
// Downs, so that a benchmark can wait for the end of a harvest without looking at any window.
// It answers 1, or 0 when there is no event.
inline constexpr char kPageDownSignalMessage[] = "VestrelPracticeReportSignalPageDowns";
inline constexpr wchar_t kPageDownEventPrefix[] = L"VestrelPracticeReportPageDowns-";

// Shows the window (one at a time); false when it cannot be made.
bool ShowReportContents(HINSTANCE instance, const TReportContents& contents, int show);

}  // namespace vestrel
