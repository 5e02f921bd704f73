// The report capture commands as the main form uses them: one object for the whole run holds
// the search state and the last harvested text, and works through a window system and the
// form's view of its controls.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/capture_view.h"
#include "app/report_harvester.h"
#include "app/report_locator.h"
#include "platform/local_time.h"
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

  // Find Report, after the form has reset its controls: the search, and what it found or where
  // it stopped to the status line.
  void LocateReport();
  // A click on Grab: starts a harvest, or cancels the one that runs. A click within the
  // double-click time of the click on Grab before (the second of a double click) does nothing,
  // whether the harvest the first click started still runs or has ended already; another
  // command in between makes it a click of its own.
  void ClickGrab();
  // Grab: meant to run only when LocateReport enabled it. Without a starter the harvest runs to
  // its end here; with one it runs there, and the view shows the harvesting state until
  // FinishHarvest. A starter that raises leaves the view as before, with a notice.
  void HarvestReport();
  // Copy: meant to run only after a completed harvest enabled it. An empty text leaves the
  // clipboard alone.
  void CopyGrabbedText();
  // The text the last Grab replaced, when that Grab's text is not the whole report: offered
  // by its notice, kept until the next Find Report or Grab.
  bool CanUndo() const { return undo_text_.has_value() && !run_; }
  // Gives that text back to GrabbedText, the memo and Copy.
  void Undo();
  // Home on the report's scroll bar, then Grab when the first page now begins with the start
  // text; otherwise says so and reads nothing.
  void ScrollToTopAndGrab();

  bool Harvesting() const { return run_ != nullptr; }
  // Asks the running harvest to end; it ends within one message.
  void CancelHarvest();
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
  // When the last harvest completed, in local time.
  const TLocalTime& GrabbedTime() const { return grabbed_time_; }
  void SetHarvestLimits(const THarvestLimits& limits) { limits_ = limits; }
  void SetHarvestStarter(THarvestStarter starter) { starter_ = std::move(starter); }
  // The system's double-click time; 0 (the default) takes every click.
  void SetDoubleClickMs(uint32_t double_click_ms) { double_click_ms_ = double_click_ms; }

 private:
  // The memo, Copy and the harvesting state as they were before a run that did not complete.
  void ShowAsBeforeRun();

  TWindowSystem& windows_;
  TCaptureView& view_;
  TReportSearch search_;
  bool found_ = false;  // the last Find Report found all three windows
  std::string grabbed_text_;
  std::optional<std::string> undo_text_;
  TLocalTime grabbed_time_;
  TLocalTime undo_time_;  // when undo_text_ was grabbed
  THarvestLimits limits_;
  THarvestStarter starter_;
  uint32_t double_click_ms_ = 0;
  // The last click on Grab, unless another command came after it.
  bool clicked_ = false;
  uint32_t click_ticks_ = 0;

  // The harvest under way.
  std::shared_ptr<THarvestRun> run_;
  uint32_t started_ticks_ = 0;
  bool text_shown_ = false;  // the memo shows GrabbedText: a harvest completed since Find Report
  uint32_t progress_shown_ticks_ = 0;
  bool progress_shown_ = false;
  std::exception_ptr error_;
};

// A count with its thousands grouped by commas ("127,625").
std::string GroupedNumber(int64_t value);

}  // namespace vestrel
