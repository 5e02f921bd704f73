#include "app/report_locator.h"

#include <cstdio>

#include "app/uwndutl.h"
#include "platform/unicode_text.h"

namespace vestrel {

namespace {

constexpr int32_t kTitleBufferSize = 1024;
constexpr char kReportControlClass[] = "Static";
constexpr char kScrollBarClass[] = "ScrollBar";

// The title up to its terminating zero, cut to 1023 UTF-16 units, in UTF-8.
std::string WndTitle(TWindowSystem& windows, HWnd wnd) {
  char16_t buffer[kTitleBufferSize] = {};
  windows.GetWindowTextW(wnd, buffer, kTitleBufferSize);
  buffer[kTitleBufferSize - 1] = u'\0';
  size_t length = 0;
  while (buffer[length] != u'\0')
    ++length;
  return Utf16ToUtf8(buffer, length);
}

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
  // within the time limit could not be read or paged anyway: it matches nothing.
  const TWndTextRead read = ReadWndText(*context.Windows, wnd);
  if (!read.Answered) return true;
  if (search.ReportStaticWnd == 0 && WndClassName(*context.Windows, wnd) == kReportControlClass &&
      BeginsWith(read.Text, search.ReportStart))
    search.ReportStaticWnd = wnd;
  if (search.ScrollerWnd == 0 && WndClassName(*context.Windows, wnd) == kScrollBarClass)
    search.ScrollerWnd = wnd;
  return true;
}

void LocateReport(TWindowSystem& windows, TReportSearch& search, TCaptureView& view) {
  TLocatorContext context{&windows, &search};
  const auto param = reinterpret_cast<intptr_t>(&context);

  search.TopLevelWnd = 0;
  search.ReportTitle = view.RepEditText();
  windows.EnumWindows(TopLevelEnumProc, param);
  if (search.TopLevelWnd == 0) return;
  view.SetTopLevEditText(FormatWndHandle(search.TopLevelWnd));

  search.ReportStaticWnd = 0;
  search.ScrollerWnd = 0;
  search.ReportStart = view.RepStartEditText();
  windows.EnumChildWindows(search.TopLevelWnd, ChildEnumProc, param);
  if (search.ReportStaticWnd == 0) return;
  view.SetStaticWndEditText(FormatWndHandle(search.ReportStaticWnd));
  if (search.ScrollerWnd == 0) return;
  view.SetScrollerEditText(FormatWndHandle(search.ScrollerWnd));
  view.SetGrabBtnEnabled(true);
}

}  // namespace vestrel
