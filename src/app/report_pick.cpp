#include "app/report_pick.h"

#include "app/report_locator.h"
#include "app/uwndutl.h"
#include "platform/unicode_text.h"

namespace vestrel {

namespace {

// Only the first line's beginning is wanted: the read takes no more than this, whatever length
// the control reports.
constexpr size_t kPickReadLength = 1024;

bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

std::u16string FirstLineStart(const std::u16string& text, size_t max_units) {
  size_t end = 0;
  while (end < text.size() && end < max_units && text[end] != u'\r' && text[end] != u'\n' &&
         text[end] != u'\0')
    ++end;
  // The limit fell right after a first half: its pair (or it alone, unpaired) stays out. At
  // the very end of the text a first half is unpaired anyway, and kept as the control has it.
  if (end == max_units && end > 0 && end < text.size() && IsHighSurrogate(text[end - 1])) --end;
  return text.substr(0, end);
}

TPickedWindow PickWindow(TWindowSystem& windows, HWnd wnd) {
  TPickedWindow picked;
  if (wnd == 0) return picked;
  picked.TopLevel = windows.RootWindow(wnd);
  if (picked.TopLevel == 0) return picked;
  picked.Control = wnd;
  picked.Own = windows.WindowProcessId(picked.TopLevel) == windows.OwnProcessId();
  if (picked.Own) return picked;
  picked.Title = WndTitle(windows, picked.TopLevel);
  // On the window's frame or caption there is no control: the start text stays as typed.
  if (wnd == picked.TopLevel) return picked;
  const TSendResult length = AskWndTextLength(windows, wnd, kPickAnswerTimeoutMs);
  if (!length) {
    picked.Refused = length.Refused();
    return picked;
  }
  const TWndUnitsRead read =
      ReadWndUnits(windows, wnd, *length, kPickReadLength, kPickAnswerTimeoutMs);
  picked.Refused = read.Refused;
  picked.Start = Utf16ToUtf8(FirstLineStart(read.Units));
  return picked;
}

TPickedWindow PickWindowAt(TWindowSystem& windows, TPoint screen_point) {
  return PickWindow(windows, windows.WindowFromPoint(screen_point));
}

std::string HoverText(const TPickedWindow& picked) {
  if (!IsPickable(picked)) return {};
  const std::string title =
      picked.Title.empty() ? "Window " + FormatWndHandle(picked.TopLevel) : picked.Title;
  return picked.Start.empty() ? title : title + ": " + picked.Start;
}

std::string PickedNoReportNotice(const std::string& title, const std::string& start) {
  return "No report text in \"" + title + "\" begins with \"" + start +
         "\": drop the finder on the report text itself.";
}

}  // namespace vestrel
