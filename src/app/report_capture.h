// The report capture commands as the main form uses them: one object for the whole run holds
// the search state and the last harvested text, and works through a window system and the
// form's view of its controls.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/capture_view.h"
#include "app/report_harvester.h"
#include "app/report_locator.h"
#include "platform/window_system.h"

namespace vestrel {

// How long a harvest runs before the status line shows its progress, and how often the progress
// changes there after that (each change is a repaint, which the harvest would share the machine
// with).
constexpr uint32_t kHarvestProgressDelayMs = 300;
constexpr uint32_t kHarvestProgressIntervalMs = 250;

// The status line when Find Report's waiting budget ran out.
inline constexpr char kLocateBudgetNotice[] =
    "Find Report gave up on windows that did not answer in 5 s.";

// Steps a harvest elsewhere (a worker thread): runs run->Step() until it returns false, then
// has FinishHarvest called on the form's thread once the command that started it has returned,
// and ShowHarvestProgress now and then meanwhile.
using THarvestStarter = std::function<void(std::shared_ptr<THarvestRun> run)>;

class TReportCapture {
 public:
  // windows and view must outlive this object.
  TReportCapture(TWindowSystem& windows, TCaptureView& view) : windows_(windows), view_(view) {}

  // Find Report, after the form has reset its controls.
  void LocateReport();
  // Grab: meant to run only when LocateReport enabled it. Without a starter the harvest runs to
  // its end here; with one it runs there, and the view shows the harvesting state until
  // FinishHarvest.
  void HarvestReport();
  // Copy: meant to run only after a completed harvest enabled it.
  void CopyGrabbedText() { vestrel::CopyGrabbedText(windows_, grabbed_text_); }

  bool Harvesting() const { return run_ != nullptr; }
  // Asks the running harvest to end; it ends within one message.
  void CancelHarvest();
  // A click on Cancel: ignored within guard_ms of the harvest's start, where it is most likely
  // the second click of a double click on Grab.
  void ClickCancel();
  // The new pages to the memo, and after kHarvestProgressDelayMs the progress to the status
  // line, at most every kHarvestProgressIntervalMs.
  void ShowHarvestProgress();
  // The run has ended: its result to GrabbedText, the memo and Copy, the notice to the status
  // line, the controls back. An exception in the run passes on from here.
  void FinishHarvest();
  // The worker's exception, to be raised by FinishHarvest.
  void SetHarvestError(std::exception_ptr error) { error_ = std::move(error); }

  const TReportSearch& Search() const { return search_; }
  // The result of the last completed harvest; empty at start, kept by Find Report.
  const std::string& GrabbedText() const { return grabbed_text_; }
  void SetHarvestLimits(const THarvestLimits& limits) { limits_ = limits; }
  void SetHarvestStarter(THarvestStarter starter) { starter_ = std::move(starter); }
  void SetCancelClickGuardMs(uint32_t guard_ms) { cancel_guard_ms_ = guard_ms; }

 private:
  TWindowSystem& windows_;
  TCaptureView& view_;
  TReportSearch search_;
  std::string grabbed_text_;
  THarvestLimits limits_;
  THarvestStarter starter_;
  uint32_t cancel_guard_ms_ = 0;

  // The harvest under way.
  std::shared_ptr<THarvestRun> run_;
  uint32_t started_ticks_ = 0;
  uint32_t progress_shown_ticks_ = 0;
  bool progress_shown_ = false;
  bool copy_enabled_ = false;  // a harvest completed since the last Find Report
  std::exception_ptr error_;
};

}  // namespace vestrel
