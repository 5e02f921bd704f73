// TQxTimerPool: any number of software timers (triggers) on one window-system timer.
//
// The pool's timer runs at the shortest interval among the enabled triggers, never below
// 55 milliseconds. At each tick every enabled trigger that is due fires its OnTrigger, and
// then the pool fires OnAllTriggers. Triggers are addressed by small integer handles.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vestrel {

class TQxTimerPool;
class TTimer;

// Sender is the pool, Handle the trigger's (-1 for OnAllTriggers).
using TQxTriggerEvent = std::function<void(TQxTimerPool* sender, int32_t handle,
                                           int32_t interval_ticks, int32_t elapsed_ticks)>;
using TQxRemoveEvent =
    std::function<void(TQxTimerPool* sender, int32_t handle, int32_t elapsed_ticks)>;
using TQxEnablingEvent =
    std::function<void(TQxTimerPool* sender, int32_t handle, bool new_enabled, bool& allow)>;

// One software timer, always owned by a pool. Its event calls are guarded by ShowEventError.
class TTrigger {
 public:
  static constexpr int32_t kMinInterval = 55;
  // A trigger fires on the tick that comes up to this much before its exact due time.
  static constexpr int32_t kAllowance = 23;

  // Takes the owner's first free handle; starts disabled with interval and repeat count 0.
  explicit TTrigger(TQxTimerPool& owner);
  TTrigger(const TTrigger&) = delete;
  TTrigger& operator=(const TTrigger&) = delete;

  bool Enabled() const { return enabled_; }
  // Asks OnEnabling first when the state would change.
  void SetEnabled(bool value);
  int32_t Handle() const { return handle_; }
  int32_t Interval() const { return interval_; }
  // Milliseconds, at least kMinInterval.
  void SetInterval(int32_t value);
  // Firings left; -1 is endless. Setting 0 disables the trigger and makes it endless.
  int32_t RepeatCount() const { return repeat_count_; }
  void SetRepeatCount(int32_t value);
  uint32_t LastTick() const { return last_tick_; }
  uint32_t StartTick() const { return start_tick_; }

  // Fires when at least Interval - kAllowance milliseconds have passed since the last firing.
  void CheckTick(uint32_t now);
  void Fire(uint32_t now);

  TQxTriggerEvent OnTrigger;
  TQxRemoveEvent OnRemove;
  TQxEnablingEvent OnEnabling;

 private:
  TQxTimerPool& owner_;
  bool enabled_ = false;
  const int32_t handle_;
  int32_t interval_ = 0;
  int32_t repeat_count_ = 0;
  uint32_t last_tick_;
  uint32_t start_tick_;
  // Set while the pool removes it (its OnRemove runs).
  bool removing_ = false;

  friend class TQxTimerPool;
};

class TQxTimerPool {
 public:
  TQxTimerPool();
  virtual ~TQxTimerPool();
  TQxTimerPool(const TQxTimerPool&) = delete;
  TQxTimerPool& operator=(const TQxTimerPool&) = delete;

  // The Enabled state given to each new trigger.
  bool DefEnabled = true;
  // Fired at the end of every tick, unguarded.
  TQxTriggerEvent OnAllTriggers;

  // Answers the new trigger's handle. The timer is recomputed.
  int32_t AddTrigger(int32_t interval, int32_t repeat_count, TQxTriggerEvent event);
  int32_t AddTrigger(int32_t interval, TQxTriggerEvent event);
  // Fires the trigger's OnRemove, then frees it and recomputes the timer. The handler may
  // call back into the pool (remove this trigger or others, add some, free the images that
  // share the pool): the trigger stays listed until its handler returns, and a removal asked
  // for while its own runs does nothing, so it is removed, and its OnRemove fired, once.
  void RemoveTrigger(int32_t handle);
  void SetTriggerInterval(int32_t handle, int32_t interval);
  // Raises EListError "Invalid trigger handle %d" for a handle no trigger has.
  TTrigger& FindTrigger(int32_t handle);

  int32_t TriggerCount() const { return static_cast<int32_t>(triggers_.size()); }
  int32_t EnabledTriggerCount() const;

  // Calls visitor(trigger, value) in order and answers the first trigger for which it answers
  // false; null when it never does.
  using TTriggerVisitor = std::function<bool(TTrigger& trigger, intptr_t value)>;
  TTrigger* ForEachTrigger(const TTriggerVisitor& visitor, intptr_t value);
  TTrigger* ForEachEnabledTrigger(const TTriggerVisitor& visitor, intptr_t value);

  // The smallest handle from 0 up that no trigger has.
  virtual int32_t GetFreeHandle() const;
  // Runs the timer at the shortest enabled interval (at least 55 ms); none when no trigger is
  // enabled. The timer is replaced only when that interval changes; a timer let go of during a
  // tick stops at once.
  void UpdateTimer();
  // One timer tick: every enabled trigger checks whether it is due, then OnAllTriggers. A tick
  // that arrives while one runs (a handler's modal loop, such as the message box that shows
  // its exception, delivers the timer's messages) is dropped: it would fire the same triggers
  // again before the running tick has noted their firing.
  virtual void Tick();

  // The window-system timer; null when no trigger was enabled at the last recompute.
  const TTimer* Timer() const { return timer_.get(); }
  // True while Tick runs (handlers may call back into the pool).
  bool Ticking() const { return ticking_; }
  // True while a tick or a trigger's removal runs: the pool is on the stack and must not be
  // freed before it returns.
  bool Busy() const { return busy_ > 0; }
  // Runs action once the outermost running tick or removal has ended (at once when none
  // runs), as the last thing it does: the action may free the pool. A later call replaces an
  // action not yet run.
  void AfterTick(std::function<void()> action);

 private:
  void ReleaseTimer();
  void FinishRemoval(TTrigger& trigger);
  // Ends one tick or removal; the outermost runs the AfterTick action, which may free the pool.
  void LeaveBusy();

  std::vector<std::unique_ptr<TTrigger>> triggers_;
  std::unique_ptr<TTimer> timer_;
  // What handlers let go of during a tick lives on until the tick ends.
  std::vector<std::unique_ptr<TTrigger>> removed_triggers_;
  std::vector<std::unique_ptr<TTimer>> replaced_timers_;
  std::function<void()> after_tick_;
  bool ticking_ = false;
  int busy_ = 0;
};

}  // namespace vestrel
