#include "gif/QxTimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/timer.h"

namespace vestrel {
namespace {

// Records the exception display and restores the default afterwards.
class QxTimerPool : public ::testing::Test {
 protected:
  void SetUp() override {
    simulated_clock::Set(1000);
    SetExceptionDisplay([this](const std::exception& error) { shown.push_back(error.what()); });
  }
  void TearDown() override { SetExceptionDisplay(nullptr); }

  // Counts the firings of each handle.
  TQxTriggerEvent Counter() {
    return [this](TQxTimerPool*, int32_t handle, int32_t, int32_t) { fired.push_back(handle); };
  }
  int FiredCount(int handle) const {
    return static_cast<int>(std::count(fired.begin(), fired.end(), handle));
  }

  std::vector<std::string> shown;
  std::vector<int32_t> fired;
};

TEST_F(QxTimerPool, RunsOneTimerAtTheShortestIntervalOf55MillisecondsOrMore) {
  TQxTimerPool pool;
  EXPECT_EQ(pool.Timer(), nullptr);
  EXPECT_EQ(pool.AddTrigger(100, Counter()), 0);
  ASSERT_NE(pool.Timer(), nullptr);
  EXPECT_EQ(pool.Timer()->Interval(), 100u);
  EXPECT_TRUE(pool.Timer()->Enabled());
  EXPECT_EQ(pool.AddTrigger(20, Counter()), 1);
  EXPECT_EQ(pool.FindTrigger(1).Interval(), 55);
  EXPECT_EQ(pool.Timer()->Interval(), 55u);
  EXPECT_EQ(pool.TriggerCount(), 2);
  EXPECT_EQ(simulated_timers::RunningCount(), 1);

  pool.RemoveTrigger(1);
  EXPECT_EQ(pool.Timer()->Interval(), 100u);
  pool.RemoveTrigger(0);
  EXPECT_EQ(pool.Timer(), nullptr);
  EXPECT_EQ(simulated_timers::RunningCount(), 0);
}

TEST_F(QxTimerPool, CreatesDisabledTriggersWithoutATimerWhenDefEnabledIsFalse) {
  TQxTimerPool pool;
  pool.DefEnabled = false;
  pool.AddTrigger(100, Counter());
  EXPECT_FALSE(pool.FindTrigger(0).Enabled());
  EXPECT_EQ(pool.EnabledTriggerCount(), 0);
  EXPECT_EQ(pool.Timer(), nullptr);
}

TEST_F(QxTimerPool, ReusesTheSmallestFreeHandle) {
  TQxTimerPool pool;
  for (int i = 0; i < 3; ++i)
    pool.AddTrigger(100, Counter());
  pool.RemoveTrigger(1);
  EXPECT_EQ(pool.GetFreeHandle(), 1);
  EXPECT_EQ(pool.AddTrigger(100, Counter()), 1);
  EXPECT_EQ(pool.AddTrigger(100, Counter()), 3);
}

TEST_F(QxTimerPool, RefusesUnknownHandles) {
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  for (int handle : {-1, 1, 7}) {
    try {
      pool.FindTrigger(handle);
      ADD_FAILURE() << handle;
    } catch (const EListError& error) {
      EXPECT_EQ(error.Message(), "Invalid trigger handle " + std::to_string(handle));
    }
  }
  EXPECT_THROW(pool.RemoveTrigger(5), EListError);
  EXPECT_THROW(pool.SetTriggerInterval(5, 100), EListError);
}

TEST_F(QxTimerPool, FiresARepeatedTriggerItsCountOfTimesThenDisablesIt) {
  TQxTimerPool pool;
  pool.AddTrigger(100, 3, Counter());
  simulated_timers::Run(1000);
  EXPECT_EQ(FiredCount(0), 3);
  EXPECT_FALSE(pool.FindTrigger(0).Enabled());
  EXPECT_EQ(pool.FindTrigger(0).RepeatCount(), -1);
}

TEST_F(QxTimerPool, FiresATriggerAddedWithRepeatCount0Once) {
  TQxTimerPool pool;
  pool.AddTrigger(100, 0, Counter());
  EXPECT_EQ(pool.FindTrigger(0).RepeatCount(), 0);
  simulated_timers::Run(1000);
  EXPECT_EQ(FiredCount(0), 1);
  EXPECT_FALSE(pool.FindTrigger(0).Enabled());
  EXPECT_EQ(pool.FindTrigger(0).RepeatCount(), -1);
}

TEST_F(QxTimerPool, DisablesATriggerWhoseRepeatCountIsSetTo0) {
  TQxTimerPool pool;
  pool.AddTrigger(100, 5, Counter());
  TTrigger& trigger = pool.FindTrigger(0);
  trigger.SetRepeatCount(0);
  EXPECT_FALSE(trigger.Enabled());
  EXPECT_EQ(trigger.RepeatCount(), -1);
}

TEST_F(QxTimerPool, FiresATriggerOnceItsIntervalLess23MillisecondsHasPassed) {
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  TTrigger& trigger = pool.FindTrigger(0);
  const uint32_t start = trigger.LastTick();
  trigger.CheckTick(start + 76);
  EXPECT_EQ(FiredCount(0), 0);
  trigger.CheckTick(start + 77);
  EXPECT_EQ(FiredCount(0), 1);
  EXPECT_EQ(trigger.LastTick(), start + 77);
  // Differences are taken across the wrap of the tick count.
  pool.FindTrigger(0).CheckTick(start + 77 + 76);
  EXPECT_EQ(FiredCount(0), 1);
}

TEST_F(QxTimerPool, WorksAcrossTheWrapOfTheTickCount) {
  simulated_clock::Set(0xFFFFFFF0u);
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  simulated_timers::Run(100);
  EXPECT_EQ(FiredCount(0), 1);
}

TEST_F(QxTimerPool, FiresALongerTriggerOnTheFirstTickAtOrAfterItsDueTimeLessTheAllowance) {
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  pool.AddTrigger(250, Counter());
  EXPECT_EQ(pool.Timer()->Interval(), 100u);
  int ticks = 0;
  pool.OnAllTriggers = [&](TQxTimerPool* sender, int32_t handle, int32_t interval,
                           int32_t elapsed) {
    EXPECT_EQ(sender, &pool);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(interval, 0);
    EXPECT_EQ(elapsed, 0);
    ++ticks;
  };
  simulated_timers::Run(900);
  EXPECT_EQ(ticks, 9);  // also on ticks where nothing was due
  EXPECT_EQ(FiredCount(0), 9);
  EXPECT_EQ(FiredCount(1), 3);  // every third tick: 300, 600, 900
}

TEST_F(QxTimerPool, PassesIntervalAndElapsedTicksToTheHandler) {
  TQxTimerPool pool;
  std::vector<std::pair<int, int>> seen;
  pool.AddTrigger(100, [&](TQxTimerPool* sender, int32_t, int32_t interval, int32_t elapsed) {
    EXPECT_EQ(sender, &pool);
    seen.emplace_back(interval, elapsed);
  });
  simulated_timers::Run(200);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{100, 100}, {100, 200}}));
}

TEST_F(QxTimerPool, DropsEAbortAndShowsOtherExceptionsFromHandlers) {
  TQxTimerPool pool;
  pool.AddTrigger(100, 2, [](TQxTimerPool*, int32_t, int32_t, int32_t) { throw EAbort(); });
  pool.AddTrigger(
      100, [](TQxTimerPool*, int32_t, int32_t, int32_t) { throw Exception("handler failed"); });
  simulated_timers::Run(100);
  EXPECT_EQ(shown, (std::vector<std::string>{"handler failed"}));
  TTrigger& aborted = pool.FindTrigger(0);
  EXPECT_EQ(aborted.LastTick(), GetTickCount());
  EXPECT_EQ(aborted.RepeatCount(), 1);
}

TEST_F(QxTimerPool, LetsOtherThrownObjectsThrough) {
  TQxTimerPool pool;
  pool.AddTrigger(100, [](TQxTimerPool*, int32_t, int32_t, int32_t) { throw 42; });
  EXPECT_THROW(simulated_timers::Run(100), int);
  EXPECT_FALSE(pool.Ticking());
}

TEST_F(QxTimerPool, AsksOnEnablingAndFiresOnRemove) {
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  TTrigger& trigger = pool.FindTrigger(0);
  bool allow = false;
  std::vector<bool> asked;
  trigger.OnEnabling = [&](TQxTimerPool*, int32_t handle, bool new_enabled, bool& allowed) {
    EXPECT_EQ(handle, 0);
    asked.push_back(new_enabled);
    allowed = allow;
  };
  trigger.SetEnabled(false);
  EXPECT_TRUE(trigger.Enabled());
  allow = true;
  trigger.SetEnabled(false);
  EXPECT_FALSE(trigger.Enabled());
  trigger.SetEnabled(false);  // no change, no question
  EXPECT_EQ(asked, (std::vector<bool>{false, false}));

  int removed = -1, elapsed = -1;
  trigger.OnRemove = [&](TQxTimerPool*, int32_t handle, int32_t ticks) {
    removed = handle;
    elapsed = ticks;
  };
  simulated_clock::Advance(30);
  pool.RemoveTrigger(0);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(elapsed, 30);
}

TEST_F(QxTimerPool, FiresNoOnRemoveWhenThePoolGoes) {
  int removed = 0;
  {
    TQxTimerPool pool;
    pool.AddTrigger(100, Counter());
    pool.FindTrigger(0).OnRemove = [&](TQxTimerPool*, int32_t, int32_t) { ++removed; };
  }
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(simulated_timers::RunningCount(), 0);
}

TEST_F(QxTimerPool, RecomputesTheTimerOnlyThroughThePool) {
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  pool.FindTrigger(0).SetInterval(300);
  EXPECT_EQ(pool.Timer()->Interval(), 100u);
  pool.SetTriggerInterval(0, 300);
  EXPECT_EQ(pool.Timer()->Interval(), 300u);
}

TEST_F(QxTimerPool, VisitsTriggersInOrderAndStopsAtTheFirstRefusal) {
  TQxTimerPool pool;
  for (int i = 0; i < 3; ++i)
    pool.AddTrigger(100 * (i + 1), Counter());
  pool.FindTrigger(1).SetEnabled(false);
  std::vector<int> visited;
  auto visit_all = [&](TTrigger& trigger, intptr_t value) {
    EXPECT_EQ(value, 7);
    visited.push_back(trigger.Handle());
    return true;
  };
  EXPECT_EQ(pool.ForEachTrigger(visit_all, 7), nullptr);
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2}));
  visited.clear();
  EXPECT_EQ(pool.ForEachEnabledTrigger(visit_all, 7), nullptr);
  EXPECT_EQ(visited, (std::vector<int>{0, 2}));
  TTrigger* found =
      pool.ForEachTrigger([](TTrigger& trigger, intptr_t) { return trigger.Interval() < 200; }, 0);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Handle(), 1);
}

TEST_F(QxTimerPool, LetsHandlersChangeThePoolWhileTheTickRuns) {
  TQxTimerPool pool;
  // Trigger 0 removes itself and trigger 1, and changes the shortest interval (which replaces
  // the timer that is delivering the tick); trigger 1 must then not fire.
  pool.AddTrigger(100, [&](TQxTimerPool* sender, int32_t handle, int32_t, int32_t) {
    fired.push_back(handle);
    sender->RemoveTrigger(1);
    sender->RemoveTrigger(handle);
    sender->AddTrigger(400, Counter());
  });
  pool.AddTrigger(100, Counter());
  simulated_timers::Run(100);
  EXPECT_EQ(fired, (std::vector<int32_t>{0}));
  ASSERT_NE(pool.Timer(), nullptr);
  EXPECT_EQ(pool.Timer()->Interval(), 400u);
  EXPECT_EQ(pool.TriggerCount(), 1);
  simulated_timers::Run(400);
  EXPECT_EQ(fired, (std::vector<int32_t>{0, 0}));  // the new trigger took handle 0
}

}  // namespace
}  // namespace vestrel
