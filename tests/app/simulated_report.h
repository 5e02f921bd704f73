// A simulated error report dialog laid out like the system's: a top-level window with a few
// static texts and an inner panel that holds the report control and the scroll bar, so that
// the report control lies two levels below the top-level window. Page Down on the scroll bar
// shows the next page; the last page stays. Home shows the first page. The dialog pages only while
// the caller holds the returned object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/simulated_window_system.h"

namespace vestrel {

struct TSimulatedReport {
  HWnd TopLevel = 0;
  HWnd Panel = 0;
  HWnd ReportControl = 0;
  HWnd ScrollBar = 0;
  std::vector<std::string> Pages;
  size_t Shown = 0;  // index of the page on show
  // The dialog closes itself at a Page Down on this page (1-based); 0: never.
  size_t CloseAtPage = 0;
  // The dialog's thread hangs after a Page Down on this page (1-based): from then on its
  // windows answer no message. 0: never.
  size_t HangAtPage = 0;
  // The system refuses every message to the dialog's windows after a Page Down on this page
  // (1-based), as it does once the dialog's program runs elevated. 0: never.
  size_t RefuseAtPage = 0;
  // Places the dialog on the screen at left, top: 400 x 300, its report control at 20, 60 of it
  // (340 x 200) with the scroll bar beside it; above the controls its caption.
  void PlaceAt(TSimulatedWindowSystem& windows, int32_t left, int32_t top) const {
    windows.SetBounds(TopLevel, Rect(left, top, left + 400, top + 300));
    windows.SetBounds(Panel, Rect(left + 10, top + 50, left + 390, top + 290));
    windows.SetBounds(ReportControl, Rect(left + 20, top + 60, left + 360, top + 260));
    windows.SetBounds(ScrollBar, Rect(left + 360, top + 60, left + 380, top + 260));
  }
};

inline std::shared_ptr<TSimulatedReport> AddReportDialog(
    TSimulatedWindowSystem& windows, std::vector<std::string> pages,
    const std::string& title = "Error Report Contents", size_t close_at_page = 0) {
  auto report = std::make_shared<TSimulatedReport>();
  report->Pages = std::move(pages);
  report->CloseAtPage = close_at_page;
  report->TopLevel = windows.AddWindow(0, "#32770", title);
  windows.AddWindow(report->TopLevel, "Static", "The report below is sent to the maker.");
  report->Panel = windows.AddWindow(report->TopLevel, "#32770", "");
  report->ReportControl =
      windows.AddWindow(report->Panel, "Static", report->Pages.empty() ? "" : report->Pages[0]);
  report->ScrollBar = windows.AddWindow(report->Panel, "ScrollBar", "");
  windows.AddWindow(report->TopLevel, "Button", "Close");

  std::weak_ptr<TSimulatedReport> weak = report;
  windows.SetKeyDownHandler(report->ScrollBar, [&windows, weak](HWnd, uintptr_t key, intptr_t) {
    auto dialog = weak.lock();
    if (dialog && key == kVkHome && !dialog->Pages.empty()) {
      dialog->Shown = 0;
      windows.SetText(dialog->ReportControl, dialog->Pages[0]);
    }
    if (!dialog || key != kVkNext) return;
    if (dialog->CloseAtPage != 0 && dialog->Shown + 1 >= dialog->CloseAtPage) {
      windows.RemoveWindow(dialog->TopLevel);
      return;
    }
    if (dialog->HangAtPage != 0 && dialog->Shown + 1 >= dialog->HangAtPage) {
      for (HWnd wnd : {dialog->TopLevel, dialog->Panel, dialog->ReportControl, dialog->ScrollBar})
        windows.SetAnswering(wnd, false);
      return;
    }
    if (dialog->RefuseAtPage != 0 && dialog->Shown + 1 >= dialog->RefuseAtPage) {
      for (HWnd wnd : {dialog->TopLevel, dialog->Panel, dialog->ReportControl, dialog->ScrollBar})
        windows.SetRefusing(wnd, true);
      return;
    }
    if (dialog->Shown + 1 < dialog->Pages.size()) {
      ++dialog->Shown;
      windows.SetText(dialog->ReportControl, dialog->Pages[dialog->Shown]);
    }
  });
  return report;
}

}  // namespace vestrel
