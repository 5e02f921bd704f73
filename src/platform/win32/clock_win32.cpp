#include <windows.h>

#include "platform/clock.h"

namespace vestrel {

uint32_t GetTickCount() {
  return ::GetTickCount();
}

}  // namespace vestrel
