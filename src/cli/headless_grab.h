// Grab without a window: the report window found and read by the same rules and limits as the
// main window's Find Report and Grab, with what the status line would say as notices.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/report_harvester.h"
#include "cli/command_line.h"
#include "platform/window_system.h"

namespace vestrel {

struct TGrabOutcome {
  TExitCode Code = TExitCode::Whole;  // Whole, Partial or NoReportWindow
  std::string Text;                   // the text read; empty for NoReportWindow
  std::vector<std::string> Notices;   // one line each, in the status line's words
};

// Finds the report window by title and start, reads it to its end and says how that went.
// cancel_requested is asked before every message: once it says true the reading stops and
// keeps the pages read (Partial).
TGrabOutcome GrabReport(TWindowSystem& windows, const std::string& title, const std::string& start,
                        const THarvestLimits& limits,
                        const std::function<bool()>& cancel_requested);

}  // namespace vestrel
