// The rule for exceptions raised by event handlers that a component calls on its own (timer
// triggers, per-item drawing): EAbort is dropped silently, any other Exception is shown by the
// application's standard exception display and dropped, anything else propagates.
#pragma once

#include <utility>

#include "platform/application.h"
#include "platform/exceptions.h"

namespace vestrel {

template <typename Handler>
void ShowEventError(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const EAbort&) {
  } catch (const Exception& error) {
    ShowException(error);
  }
}

}  // namespace vestrel
