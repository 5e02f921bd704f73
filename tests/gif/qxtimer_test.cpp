// The timer pool, natively on the simulated clock and timers and in the Windows build on the
// real window-system timer (timer_driver.h). Exact counts of ticks are checked where time is
// simulated; on the real timer the tests wait for what must happen and check the rules that
// hold whatever the timing.
#include "gif/QxTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gif/QxGifImg.h"
#include "platform/application.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/timer.h"
#include "timer_driver.h"

namespace vestrel {
namespace {

using testing::kSimulatedTime;
using testing::PassTime;
using testing::RunningTimers;
using testing::RunTimers;
using testing::RunTimersUntil;

constexpr uint32_t kPatienceMs = 5000;  // for what must happen on the real timer

// Records the exception display and restores the default afterwards.
class QxTimerPool : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ResetClock();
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

// A pool that counts the ticks its timer delivers, refused ones included.
class CountingPool : public TQxTimerPool {
 public:
  void Tick() override {
    ++ticks;
    TQxTimerPool::Tick();
  }
  int ticks = 0;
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
  if (kSimulatedTime) {
    EXPECT_EQ(RunningTimers(), 1);
  }

  pool.RemoveTrigger(1);
  EXPECT_EQ(pool.Timer()->Interval(), 100u);
  pool.RemoveTrigger(0);
  EXPECT_EQ(pool.Timer(), nullptr);
  if (kSimulatedTime) {
    EXPECT_EQ(RunningTimers(), 0);
  }
}

TEST_F(QxTimerPool, CreatesDisabledTriggersWithoutATimerWhenDefEnabledIsFalse) {
  TQxTimerPool pool;
  pool.DefEnabled = false;
  pool.AddTrigger(100, Counter());
  EXPECT_FALSE(pool.FindTrigger(0).Enabled());
  EXPECT_EQ(pool.EnabledTriggerCount(), 0);
  EXPECT_EQ(pool.Timer(), nullptr);
  RunTimers(300);
  EXPECT_EQ(FiredCount(0), 0);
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
  TTrigger& trigger = pool.FindTrigger(0);
  EXPECT_TRUE(RunTimersUntil([&] { return !trigger.Enabled(); }, kPatienceMs));
  RunTimers(300);  // and no more
  EXPECT_EQ(FiredCount(0), 3);
  EXPECT_FALSE(trigger.Enabled());
  EXPECT_EQ(trigger.RepeatCount(), -1);
}

TEST_F(QxTimerPool, FiresATriggerAddedWithRepeatCount0Once) {
  TQxTimerPool pool;
  pool.AddTrigger(100, 0, Counter());
  TTrigger& trigger = pool.FindTrigger(0);
  EXPECT_EQ(trigger.RepeatCount(), 0);
  EXPECT_TRUE(RunTimersUntil([&] { return !trigger.Enabled(); }, kPatienceMs));
  RunTimers(300);
  EXPECT_EQ(FiredCount(0), 1);
  EXPECT_EQ(trigger.RepeatCount(), -1);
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
  trigger.CheckTick(start + 77 + 76);
  EXPECT_EQ(FiredCount(0), 1);
}

TEST_F(QxTimerPool, PassesIntervalAndElapsedTicksToTheHandler) {
  TQxTimerPool pool;
  std::vector<std::pair<int, int>> seen;
  pool.AddTrigger(100, [&](TQxTimerPool* sender, int32_t, int32_t interval, int32_t elapsed) {
    EXPECT_EQ(sender, &pool);
    seen.emplace_back(interval, elapsed);
  });
  EXPECT_TRUE(RunTimersUntil([&] { return seen.size() >= 2; }, kPatienceMs));
  if (kSimulatedTime) {
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{100, 100}, {100, 200}}));
  } else {
    // Each firing comes at least the interval less the allowance after the one before.
    ASSERT_GE(seen.size(), 2u);
    EXPECT_GE(seen[0].first, 77);
    EXPECT_EQ(seen[0].second, seen[0].first);
    EXPECT_GE(seen[1].first, 77);
    EXPECT_EQ(seen[1].second, seen[0].second + seen[1].first);
  }
}

TEST_F(QxTimerPool, FiresALongerTriggerOnlyOnceItsDueTimeLessTheAllowanceHasPassed) {
  TQxTimerPool pool;
  std::vector<int32_t> short_intervals, long_intervals;
  pool.AddTrigger(100, [&](TQxTimerPool*, int32_t, int32_t interval, int32_t) {
    short_intervals.push_back(interval);
  });
  pool.AddTrigger(250, [&](TQxTimerPool*, int32_t, int32_t interval, int32_t) {
    long_intervals.push_back(interval);
  });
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
  if (kSimulatedTime) {
    RunTimers(900);
    EXPECT_EQ(ticks, 9);  // also on ticks where nothing was due
    EXPECT_EQ(short_intervals.size(), 9u);
    EXPECT_EQ(long_intervals.size(), 3u);  // every third tick: 300, 600, 900
    EXPECT_EQ(long_intervals, (std::vector<int32_t>{300, 300, 300}));
  } else {
    EXPECT_TRUE(RunTimersUntil([&] { return long_intervals.size() >= 3; }, kPatienceMs));
    for (int32_t interval : long_intervals)
      EXPECT_GE(interval, 227);
    for (int32_t interval : short_intervals)
      EXPECT_GE(interval, 77);
    EXPECT_GT(short_intervals.size(), long_intervals.size());
    EXPECT_GE(ticks, static_cast<int>(short_intervals.size()));
  }
}

TEST_F(QxTimerPool, DropsEAbortAndShowsOtherExceptionsFromHandlers) {
  TQxTimerPool pool;
  int32_t aborted_elapsed = -1;
  pool.AddTrigger(100, 2, [&](TQxTimerPool*, int32_t, int32_t, int32_t elapsed) {
    aborted_elapsed = elapsed;
    throw EAbort();
  });
  pool.AddTrigger(
      100, [](TQxTimerPool*, int32_t, int32_t, int32_t) { throw Exception("handler failed"); });
  EXPECT_TRUE(RunTimersUntil([&] { return aborted_elapsed >= 0 && !shown.empty(); }, kPatienceMs));
  EXPECT_EQ(shown[0], "handler failed");
  // The aborted trigger's firing was noted all the same.
  TTrigger& aborted = pool.FindTrigger(0);
  EXPECT_EQ(aborted.LastTick(), aborted.StartTick() + static_cast<uint32_t>(aborted_elapsed));
  EXPECT_EQ(aborted.RepeatCount(), 1);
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
  PassTime(30);
  pool.RemoveTrigger(0);
  EXPECT_EQ(removed, 0);
  if (kSimulatedTime)
    EXPECT_EQ(elapsed, 30);
  else
    EXPECT_GE(elapsed, 30);
}

TEST_F(QxTimerPool, FiresNoOnRemoveWhenThePoolGoes) {
  int removed = 0;
  {
    TQxTimerPool pool;
    pool.AddTrigger(100, Counter());
    pool.FindTrigger(0).OnRemove = [&](TQxTimerPool*, int32_t, int32_t) { ++removed; };
  }
  EXPECT_EQ(removed, 0);
  if (kSimulatedTime) {
    EXPECT_EQ(RunningTimers(), 0);
  }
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
  EXPECT_TRUE(RunTimersUntil([&] { return !fired.empty(); }, kPatienceMs));
  EXPECT_EQ(fired, (std::vector<int32_t>{0}));
  ASSERT_NE(pool.Timer(), nullptr);
  EXPECT_EQ(pool.Timer()->Interval(), 400u);
  EXPECT_EQ(pool.TriggerCount(), 1);
  EXPECT_TRUE(RunTimersUntil([&] { return fired.size() >= 2; }, kPatienceMs));
  EXPECT_EQ(fired, (std::vector<int32_t>{0, 0}));  // the new trigger took handle 0
}

TEST_F(QxTimerPool, ATickArrivingWhileAHandlersErrorIsShownFiresNothing) {
  // The exception display is modal: it delivers the timer's ticks while it is shown, as a
  // message box does. The failing trigger must not fire again (and show its error again)
  // before the tick that fired it has ended.
  CountingPool pool;
  int shown_while_showing = 0;
  bool showing = false;
  SetExceptionDisplay([&](const std::exception& error) {
    shown.push_back(error.what());
    if (showing) {
      ++shown_while_showing;
      return;
    }
    showing = true;
    const int ticks_before = pool.ticks;
    RunTimers(400);
    if (kSimulatedTime) {
      EXPECT_EQ(pool.ticks - ticks_before, 4);  // delivered, and dropped
    }
    showing = false;
  });
  pool.AddTrigger(
      100, 1, [](TQxTimerPool*, int32_t, int32_t, int32_t) { throw Exception("handler failed"); });
  int all_triggers = 0;
  pool.OnAllTriggers = [&](TQxTimerPool*, int32_t, int32_t, int32_t) { ++all_triggers; };
  EXPECT_TRUE(RunTimersUntil([&] { return all_triggers >= 1; }, kPatienceMs));
  EXPECT_EQ(shown_while_showing, 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"handler failed"}));
  EXPECT_EQ(all_triggers, 1);
  EXPECT_FALSE(pool.Ticking());
}

TEST_F(QxTimerPool, ATimerLetGoOfDuringATickStopsAtOnce) {
  // A handler's modal loop must get no tick from the timer that the handler's change replaced
  // (or, with no trigger left enabled, let go of).
  struct Case {
    const char* change;
    std::function<void(TQxTimerPool&, int32_t handle)> apply;
  } cases[] = {
      {"a longer interval",
       [](TQxTimerPool& pool, int32_t handle) { pool.SetTriggerInterval(handle, 5000); }},
      {"its own removal", [](TQxTimerPool& pool, int32_t handle) { pool.RemoveTrigger(handle); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    CountingPool pool;
    int ticks_in_loop = -1;
    int all_triggers = 0;
    pool.AddTrigger(100, [&](TQxTimerPool* sender, int32_t handle, int32_t, int32_t) {
      if (ticks_in_loop >= 0) return;
      c.apply(*sender, handle);
      const int before = pool.ticks;
      RunTimers(300);
      ticks_in_loop = pool.ticks - before;
    });
    pool.OnAllTriggers = [&](TQxTimerPool*, int32_t, int32_t, int32_t) { ++all_triggers; };
    EXPECT_TRUE(RunTimersUntil([&] { return ticks_in_loop >= 0; }, kPatienceMs));
    EXPECT_EQ(ticks_in_loop, 0);
    EXPECT_EQ(all_triggers, 1);
    if (kSimulatedTime) {
      EXPECT_EQ(RunningTimers(), pool.Timer() ? 1 : 0);
    }
  }
}

TEST_F(QxTimerPool, RunsAnActionAfterTheTickThatMayFreeThePool) {
  auto pool = std::make_unique<TQxTimerPool>();
  bool ran = false;
  pool->AfterTick([&] { ran = true; });  // no tick runs: at once
  EXPECT_TRUE(ran);

  bool ran_inside = false;
  pool->AddTrigger(100, [&](TQxTimerPool* sender, int32_t, int32_t, int32_t) {
    sender->AfterTick([&] { pool.reset(); });
    ran_inside = pool != nullptr;  // not yet
  });
  EXPECT_TRUE(RunTimersUntil([&] { return pool == nullptr; }, kPatienceMs));
  EXPECT_TRUE(ran_inside);
  if (kSimulatedTime) {
    EXPECT_EQ(RunningTimers(), 0);
  }
}

TEST_F(QxTimerPool, RemovesATriggerOnceAndFiresItsOnRemoveOnceWhateverTheHandlerDoes) {
  // The pool is the one GIF images share; the image's trigger is handle 0, the trigger being
  // removed handle 1. Each removal is asked for outside a tick and from inside one.
  struct Scene {
    std::unique_ptr<TGIFImage> image;
  };
  struct Case {
    const char* handler_action;
    std::function<void(TQxTimerPool&, int32_t handle, Scene&)> act;
    std::vector<int32_t> removal_notices;
    std::vector<int32_t> remaining;
    bool pool_stays;
  } cases[] = {
      {"removes itself",
       [](TQxTimerPool& pool, int32_t handle, Scene&) { pool.RemoveTrigger(handle); },
       {1},
       {0},
       true},
      {"removes another",
       [](TQxTimerPool& pool, int32_t, Scene&) { pool.RemoveTrigger(0); },
       {1, 0},
       {},
       true},
      {"adds one",
       [](TQxTimerPool& pool, int32_t, Scene&) { pool.AddTrigger(100, nullptr); },
       {1},
       {0, 2},
       true},
      {"frees the pool's last image",
       [](TQxTimerPool&, int32_t, Scene& scene) { scene.image.reset(); },
       {1, 0},
       {},
       false},
  };
  for (const bool in_tick : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.handler_action) + (in_tick ? ", in a tick" : ""));
      Scene scene{std::make_unique<TGIFImage>()};
      TQxTimerPool* pool = SharedTimerPool();
      ASSERT_NE(pool, nullptr);
      ASSERT_EQ(scene.image->TriggerHandle(), 0);
      std::vector<int32_t> notices;
      pool->FindTrigger(0).OnRemove = [&](TQxTimerPool*, int32_t handle, int32_t) {
        notices.push_back(handle);
      };
      const int32_t subject = pool->AddTrigger(100, nullptr);
      ASSERT_EQ(subject, 1);
      pool->FindTrigger(subject).OnRemove = [&](TQxTimerPool* sender, int32_t handle, int32_t) {
        notices.push_back(handle);
        c.act(*sender, handle, scene);
      };
      if (in_tick) {
        pool->OnAllTriggers = [&](TQxTimerPool* sender, int32_t, int32_t, int32_t) {
          sender->OnAllTriggers = nullptr;
          sender->RemoveTrigger(subject);
        };
        pool->Tick();
      } else {
        pool->RemoveTrigger(subject);
      }
      EXPECT_EQ(notices, c.removal_notices);
      EXPECT_TRUE(shown.empty());
      ASSERT_EQ(SharedTimerPool() != nullptr, c.pool_stays);
      if (!c.pool_stays) continue;
      std::vector<int32_t> remaining;
      pool->ForEachTrigger(
          [&](TTrigger& trigger, intptr_t) {
            remaining.push_back(trigger.Handle());
            return true;
          },
          0);
      EXPECT_EQ(remaining, c.remaining);
      // Leave no trigger that would keep the pool beyond the image.
      for (const int32_t handle : remaining)
        if (handle != 0) pool->RemoveTrigger(handle);
      scene.image.reset();
      EXPECT_EQ(SharedTimerPool(), nullptr);
    }
  }
}

#ifndef _WIN32
// These rest on the simulated clock's control of time.

TEST_F(QxTimerPool, WorksAcrossTheWrapOfTheTickCount) {
  simulated_clock::Set(0xFFFFFFF0u);
  TQxTimerPool pool;
  pool.AddTrigger(100, Counter());
  simulated_timers::Run(100);
  EXPECT_EQ(FiredCount(0), 1);
}

TEST_F(QxTimerPool, LetsOtherThrownObjectsThrough) {
  TQxTimerPool pool;
  pool.AddTrigger(100, [](TQxTimerPool*, int32_t, int32_t, int32_t) { throw 42; });
  EXPECT_THROW(simulated_timers::Run(100), int);
  EXPECT_FALSE(pool.Ticking());
}
#endif

}  // namespace
}  // namespace vestrel
