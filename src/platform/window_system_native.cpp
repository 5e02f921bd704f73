#include "platform/simulated_window_system.h"

namespace vestrel {

TWindowSystem& SystemWindows() {
  // Natively there is no real window system: an empty simulated one stands in for it.
  static TSimulatedWindowSystem windows;
  return windows;
}

}  // namespace vestrel
