// Finds the error report window, its report control (a "Static" whose text begins with the
// start text) and its scroll bar, and shows what it found in the main window.
#pragma once

#include <cstdint>
#include <string>

#include "app/capture_view.h"
#include "platform/window_system.h"

namespace vestrel {

// The search texts and the found windows. The main form keeps one for the whole run; each
// search overwrites it.
struct TReportSearch {
  std::string ReportTitle;   // title search text, taken at the start of each search
  std::string ReportStart;   // start-of-report search text, taken once the window is found
  HWnd TopLevelWnd = 0;      // the report window
  HWnd ReportStaticWnd = 0;  // the control that shows the report text
  HWnd ScrollerWnd = 0;      // the scroll bar that pages it
  // The system refused a message to a control of the report window in the last search: the
  // window's program runs as administrator and this one does not.
  bool Refused = false;
};

// The status line when the system refused the messages to the report window or its controls
// (Find Report and Grab say the same).
inline constexpr char kRefusedNotice[] =
    "The report window belongs to a program running as administrator: start Vestrel as "
    "administrator to read it.";

// text begins with prefix when prefix first occurs at its first character: byte-exact and
// case-sensitive; an empty prefix, or an empty text, never matches.
bool BeginsWith(const std::string& text, const std::string& prefix);

// A handle as the user sees it: "$" and eight upper-case hexadecimal digits.
std::string FormatWndHandle(HWnd wnd);

// How long one search may wait, in all, for windows that answer slowly or not at all; once it
// is spent the remaining controls match nothing.
constexpr uint32_t kLocateBudgetMs = 5000;

// What the two enumeration callbacks are handed as their param.
struct TLocatorContext {
  TWindowSystem* Windows;
  TReportSearch* Search;
  uint32_t StartTicks = 0;   // GetTickCount at the search's start
  bool BudgetSpent = false;  // a control was passed over because the budget ran out
};

// Top-level callback: stores the first window whose title begins with ReportTitle and stops.
bool TopLevelEnumProc(HWnd wnd, intptr_t param);
// Descendant callback: keeps the first matching report control and the first scroll bar; always
// goes on.
bool ChildEnumProc(HWnd wnd, intptr_t param);

// One search: takes the search texts from view, fills search, writes the found handles into
// the handle edits and enables Grab when all three windows were found. The view is expected
// to have been reset just before (handle edits "-", Grab and Copy disabled). False when the
// waiting budget ran out before every control was read.
bool LocateReport(TWindowSystem& windows, TReportSearch& search, TCaptureView& view);

}  // namespace vestrel
