#include <windows.h>

#include "platform/local_time.h"

namespace vestrel {

TLocalTime LocalTimeNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return TLocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
}

}  // namespace vestrel
