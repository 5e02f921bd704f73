#include "platform/timer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"

namespace vestrel {
namespace {

TEST(TTimer, RunsEveryIntervalOnceStartedWithAHandler) {
  simulated_clock::Set(100);
  TTimer timer;
  EXPECT_EQ(timer.Interval(), 1000u);
  EXPECT_TRUE(timer.Enabled());
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(50);
  EXPECT_EQ(simulated_timers::RunningCount(), 1);
  simulated_timers::Run(49);
  EXPECT_EQ(ticks, 0);
  simulated_timers::Run(101);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(GetTickCount(), 250u);
}

TEST(TTimer, StopsWhenDisabledOrGivenInterval0AndRestartsFromScratch) {
  TTimer timer;
  int ticks = 0;
  timer.OnTimer = [&] { ++ticks; };
  timer.SetInterval(10);
  simulated_timers::Run(5);
  timer.SetEnabled(false);
  EXPECT_EQ(simulated_timers::RunningCount(), 0);
  simulated_timers::Run(50);
  EXPECT_EQ(ticks, 0);
  timer.SetEnabled(true);
  simulated_timers::Run(9);
  EXPECT_EQ(ticks, 0);
  simulated_timers::Run(1);
  EXPECT_EQ(ticks, 1);
  timer.SetInterval(0);
  EXPECT_EQ(simulated_timers::RunningCount(), 0);
}

TEST(TTimer, LetsAHandlerStopOtherTimers) {
  auto other = std::make_unique<TTimer>();
  int other_ticks = 0;
  other->OnTimer = [&] { ++other_ticks; };
  other->SetInterval(10);
  TTimer first;
  first.SetInterval(10);
  first.OnTimer = [&] { other.reset(); };
  // Both are due at the same moment; whichever runs first, the freed one is never called.
  simulated_timers::Run(10);
  EXPECT_LE(other_ticks, 1);
  EXPECT_EQ(other, nullptr);
  simulated_timers::Run(10);
  EXPECT_EQ(simulated_timers::RunningCount(), 1);
}

}  // namespace
}  // namespace vestrel
