#include "app/report_locator.h"

#include <algorithm>
#include <cstdio>

#include "app/uwndutl.h"
#include "platform/clock.h"
#include "platform/unicode_text.h"

namespace vestrel {

namespace {

constexpr char kReportControlClass[] = "Static";
constexpr char kScrollBarClass[] = "ScrollBar";

}  // namespace

bool BeginsWith(const std::string& text, const std::string& prefix) {
  return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

std::string FormatWndHandle(HWnd wnd) {
  char text[16];
  std::snprintf(text, sizeof text, "$%.8X", static_cast<unsigned>(wnd));
  return text;
}

bool TopLevelEnumProc(HWnd wnd, intptr_t param) {
  auto& context = *reinterpret_cast<TLocatorContext*>(param);
  if (!BeginsWith(WndTitle(*context.Windows, wnd), context.Search->ReportTitle)) return true;
  context.Search->TopLevelWnd = wnd;
  return false;
}

bool ChildEnumProc(HWnd wnd, intptr_t param) {
  auto& context = *reinterpret_cast<TLocatorContext*>(param);
  TReportSearch& search = *context.Search;
  // The text is read for every descendant, before any test. A window that does not answer
  // within the time limit could not be read or paged anyway: it matches nothing. Each message
  // waits no longer than what is left of the search's budget.
  const auto time_left = [&context]() -> uint32_t {
    const uint32_t spent = GetTickCount() - context.StartTicks;
    return std::min(kWndAnswerTimeoutMs, spent >= kLocateBudgetMs ? 0 : kLocateBudgetMs - spent);
  };
  const TSendResult out_of_time = TSendResult::Failed(TSendFailure::TimedOut);
  uint32_t limit = time_left();
  TSendResult length = out_of_time;
  if (limit > 0) length = AskWndTextLength(*context.Windows, wnd, limit);
  if (length && *length > 0 && (limit = time_left()) == 0) length = out_of_time;
  // A refused message is no time-out: the budget had nothing to do with it.
  if (!length) {
    if (length.Refused())
      search.Refused = true;
    else if (limit < kWndAnswerTimeoutMs)
      context.BudgetSpent = true;
    return true;
  }
  TWndTextRead read;
  if (*length > 0) {
    TWndUnitsRead units = ReadWndUnits(*context.Windows, wnd, *length, kMaxWndTextLength, limit);
    if (!units.Answered) {
      if (units.Refused)
        search.Refused = true;
      else if (limit < kWndAnswerTimeoutMs)
        context.BudgetSpent = true;
      return true;
    }
    read.Text = Utf16ToUtf8(units.Units);
  }
  if (search.ReportStaticWnd == 0 && WndClassName(*context.Windows, wnd) == kReportControlClass &&
      BeginsWith(read.Text, search.ReportStart))
    search.ReportStaticWnd = wnd;
  if (search.ScrollerWnd == 0 && WndClassName(*context.Windows, wnd) == kScrollBarClass)
    search.ScrollerWnd = wnd;
  return true;
}

bool LocateReport(TWindowSystem& windows, TReportSearch& search, TCaptureView& view) {
  TLocatorContext context{&windows, &search, GetTickCount()};
  const auto param = reinterpret_cast<intptr_t>(&context);

  search.TopLevelWnd = 0;
  search.Refused = false;
  search.ReportTitle = view.RepEditText();
  windows.EnumWindows(TopLevelEnumProc, param);
  if (search.TopLevelWnd == 0) return true;
  view.SetTopLevEditText(FormatWndHandle(search.TopLevelWnd));

  search.ReportStaticWnd = 0;
  search.ScrollerWnd = 0;
  search.ReportStart = view.RepStartEditText();
  windows.EnumChildWindows(search.TopLevelWnd, ChildEnumProc, param);
  if (search.ReportStaticWnd != 0) {
    view.SetStaticWndEditText(FormatWndHandle(search.ReportStaticWnd));
    if (search.ScrollerWnd != 0) {
      view.SetScrollerEditText(FormatWndHandle(search.ScrollerWnd));
      view.SetGrabBtnEnabled(true);
    }
  }
  return !context.BudgetSpent;
}

}  // namespace vestrel
