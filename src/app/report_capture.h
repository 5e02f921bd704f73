// The report capture commands as the main form uses them: one object for the whole run holds
// the search state and the last harvested text, and works through a window system and the
// form's view of its controls.
#pragma once

#include <string>

#include "app/capture_view.h"
#include "app/report_harvester.h"
#include "app/report_locator.h"
#include "platform/window_system.h"

namespace vestrel {

class TReportCapture {
 public:
  // windows and view must outlive this object.
  TReportCapture(TWindowSystem& windows, TCaptureView& view) : windows_(windows), view_(view) {}

  // Find Report, after the form has reset its controls.
  void LocateReport() { vestrel::LocateReport(windows_, search_, view_); }
  // Grab: meant to run only when LocateReport enabled it.
  void HarvestReport() { vestrel::HarvestReport(windows_, search_, grabbed_text_, view_, limits_); }
  // Copy: meant to run only after a completed harvest enabled it.
  void CopyGrabbedText() { vestrel::CopyGrabbedText(windows_, grabbed_text_); }

  const TReportSearch& Search() const { return search_; }
  // The result of the last completed harvest; empty at start, kept by Find Report.
  const std::string& GrabbedText() const { return grabbed_text_; }
  void SetHarvestLimits(const THarvestLimits& limits) { limits_ = limits; }

 private:
  TWindowSystem& windows_;
  TCaptureView& view_;
  TReportSearch search_;
  std::string grabbed_text_;
  THarvestLimits limits_;
};

}  // namespace vestrel
