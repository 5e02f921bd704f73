// Screen metrics: the few sizes the main window needs to fit itself to the screen.
#pragma once

#include <vector>

#include "platform/types.h"

namespace vestrel {

// The window system's metric indices, by their system values.
enum class SystemMetric : int {
  CxScreen = 0,       // SM_CXSCREEN: screen width
  CyScreen = 1,       // SM_CYSCREEN: screen height
  CyCaption = 4,      // SM_CYCAPTION: caption height
  CxFullScreen = 16,  // SM_CXFULLSCREEN: client width of a maximised window
  CyFullScreen = 17,  // SM_CYFULLSCREEN: client height of a maximised window
};

class TScreenMetrics {
 public:
  virtual ~TScreenMetrics() = default;
  virtual int GetSystemMetrics(SystemMetric metric) const = 0;
  // The work area (the screen less the task bar); false when the system cannot tell.
  virtual bool GetWorkArea(TRect& area) const = 0;
  // The work area of every monitor, the primary's first. By default the one work area (or,
  // without one, the screen).
  virtual std::vector<TRect> MonitorWorkAreas() const {
    TRect area;
    if (!GetWorkArea(area))
      area = TRect{0, 0, GetSystemMetrics(SystemMetric::CxScreen),
                   GetSystemMetrics(SystemMetric::CyScreen)};
    return {area};
  }
};

// The real screen (Windows build only).
const TScreenMetrics& SystemScreen();

}  // namespace vestrel
