// The Windows timer: ticks arrive with the thread's messages.
#include "platform/timer.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <memory>

namespace vestrel {
namespace {

// Handles messages until done() or about two seconds have passed.
template <typename Done>
void PumpMessages(Done done) {
  const DWORD deadline = ::GetTickCount() + 2000;
  while (!done() && static_cast<LONG>(deadline - ::GetTickCount()) > 0) {
    MSG message;
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageA(&message);
    } else {
      Sleep(1);
    }
  }
}

TEST(TTimer, TicksThroughTheMessageLoopUntilDisabled) {
  TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(10);
  PumpMessages([&] { return ticks >= 3; });
  EXPECT_GE(ticks, 3);
  timer.SetEnabled(false);
  const int stopped_at = ticks;
  PumpMessages([] { return false; });
  EXPECT_EQ(ticks, stopped_at);
}

TEST(TTimer, LetsAHandlerReplaceAnotherTimer) {
  auto second = std::make_unique<TTimer>();
  second->SetInterval(10);
  TTimer first;
  int replaced = 0;
  first.SetInterval(10);
  first.OnTimer = [&] {
    second = std::make_unique<TTimer>();
    second->SetInterval(10);
    ++replaced;
  };
  PumpMessages([&] { return replaced >= 3; });
  EXPECT_GE(replaced, 3);
}

}  // namespace
}  // namespace vestrel
