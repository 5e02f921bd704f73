#include "gif/QxTimer.h"

#include <algorithm>
#include <limits>

#include "gif/ShowEventError.h"
#include "platform/clock.h"
#include "platform/exceptions.h"
#include "platform/timer.h"

namespace vestrel {

namespace {

// Tick counts wrap after 2^32 milliseconds; their differences are signed 32-bit values.
int32_t TicksBetween(uint32_t from, uint32_t to) {
  return static_cast<int32_t>(to - from);
}

}  // namespace

// --- Trigger ------------------------------------------------------------------------------

TTrigger::TTrigger(TQxTimerPool& owner)
    : owner_(owner),
      handle_(owner.GetFreeHandle()),
      last_tick_(GetTickCount()),
      start_tick_(last_tick_) {}

void TTrigger::SetEnabled(bool value) {
  if (value == enabled_) return;
  bool allow = true;
  if (OnEnabling) {
    const TQxEnablingEvent handler = OnEnabling;
    ShowEventError([&] { handler(&owner_, handle_, value, allow); });
  }
  if (allow) enabled_ = value;
}

void TTrigger::SetInterval(int32_t value) {
  interval_ = std::max(value, kMinInterval);
}

void TTrigger::SetRepeatCount(int32_t value) {
  if (value == repeat_count_) return;
  if (value == 0) {
    SetEnabled(false);
    repeat_count_ = -1;
  } else {
    repeat_count_ = value;
  }
}

void TTrigger::CheckTick(uint32_t now) {
  if (TicksBetween(last_tick_, now) >= interval_ - kAllowance) Fire(now);
}

void TTrigger::Fire(uint32_t now) {
  if (OnTrigger) {
    // A copy: the handler may replace this trigger's OnTrigger.
    const TQxTriggerEvent handler = OnTrigger;
    ShowEventError([&] {
      handler(&owner_, handle_, TicksBetween(last_tick_, now), TicksBetween(start_tick_, now));
    });
  }
  last_tick_ = now;
  // A count of 0 (a trigger added to fire once) ends here as well as one counted down.
  if (repeat_count_ > 0) --repeat_count_;
  if (repeat_count_ == 0) {
    SetEnabled(false);
    repeat_count_ = -1;
  }
}

// --- Pool ---------------------------------------------------------------------------------

TQxTimerPool::TQxTimerPool() = default;

// The triggers go without firing OnRemove.
TQxTimerPool::~TQxTimerPool() = default;

int32_t TQxTimerPool::AddTrigger(int32_t interval, int32_t repeat_count, TQxTriggerEvent event) {
  triggers_.push_back(std::make_unique<TTrigger>(*this));
  TTrigger& trigger = *triggers_.back();
  const int32_t handle = trigger.Handle();
  try {
    trigger.SetEnabled(DefEnabled);
    trigger.SetInterval(interval);
    trigger.SetRepeatCount(repeat_count);
  } catch (...) {
    triggers_.pop_back();
    throw;
  }
  trigger.OnTrigger = std::move(event);
  UpdateTimer();
  return handle;
}

int32_t TQxTimerPool::AddTrigger(int32_t interval, TQxTriggerEvent event) {
  return AddTrigger(interval, -1, std::move(event));
}

void TQxTimerPool::RemoveTrigger(int32_t handle) {
  TTrigger& trigger = FindTrigger(handle);
  // Its removal runs further up the stack: the handler, directly or through what it frees,
  // asked for it again.
  if (trigger.removing_) return;
  trigger.removing_ = true;
  ++busy_;
  try {
    if (trigger.OnRemove) {
      const TQxRemoveEvent handler = trigger.OnRemove;
      const int32_t elapsed = TicksBetween(trigger.StartTick(), GetTickCount());
      ShowEventError([&] { handler(this, handle, elapsed); });
    }
  } catch (...) {
    FinishRemoval(trigger);
    throw;
  }
  FinishRemoval(trigger);
}

void TQxTimerPool::FinishRemoval(TTrigger& trigger) {
  const auto found = std::find_if(triggers_.begin(), triggers_.end(),
                                  [&](const auto& t) { return t.get() == &trigger; });
  std::unique_ptr<TTrigger> removed = std::move(*found);
  triggers_.erase(found);
  // A trigger may remove itself from its own handler: it must outlive the tick.
  if (Ticking()) removed_triggers_.push_back(std::move(removed));
  removed.reset();
  try {
    UpdateTimer();
  } catch (...) {
    LeaveBusy();
    throw;
  }
  LeaveBusy();
}

void TQxTimerPool::SetTriggerInterval(int32_t handle, int32_t interval) {
  FindTrigger(handle).SetInterval(interval);
  UpdateTimer();
}

TTrigger& TQxTimerPool::FindTrigger(int32_t handle) {
  if (handle >= 0)
    for (const auto& trigger : triggers_)
      if (trigger->Handle() == handle) return *trigger;
  throw EListError(Format("Invalid trigger handle %d", handle));
}

int32_t TQxTimerPool::EnabledTriggerCount() const {
  return static_cast<int32_t>(std::count_if(triggers_.begin(), triggers_.end(),
                                            [](const auto& t) { return t->Enabled(); }));
}

TTrigger* TQxTimerPool::ForEachTrigger(const TTriggerVisitor& visitor, intptr_t value) {
  const size_t count = triggers_.size();
  for (size_t i = 0; i < count && i < triggers_.size(); ++i)
    if (!visitor(*triggers_[i], value)) return triggers_[i].get();
  return nullptr;
}

TTrigger* TQxTimerPool::ForEachEnabledTrigger(const TTriggerVisitor& visitor, intptr_t value) {
  return ForEachTrigger(
      [&](TTrigger& trigger, intptr_t v) { return !trigger.Enabled() || visitor(trigger, v); },
      value);
}

int32_t TQxTimerPool::GetFreeHandle() const {
  for (int32_t handle = 0;; ++handle) {
    const bool used = std::any_of(triggers_.begin(), triggers_.end(),
                                  [&](const auto& t) { return t->Handle() == handle; });
    if (!used) return handle;
  }
}

void TQxTimerPool::ReleaseTimer() {
  if (timer_ && Ticking()) {
    // It may be the timer delivering the current tick, which must outlive the tick; it stops
    // at once all the same, so that a modal loop inside the tick gets no tick from it.
    timer_->SetEnabled(false);
    replaced_timers_.push_back(std::move(timer_));
  }
  timer_.reset();
}

void TQxTimerPool::AfterTick(std::function<void()> action) {
  if (!Busy()) {
    if (action) action();
    return;
  }
  after_tick_ = std::move(action);
}

void TQxTimerPool::LeaveBusy() {
  if (--busy_ > 0) return;
  // Last: the action may free the pool.
  const std::function<void()> after = std::move(after_tick_);
  after_tick_ = nullptr;
  if (after) after();
}

void TQxTimerPool::UpdateTimer() {
  if (EnabledTriggerCount() == 0) {
    ReleaseTimer();
    return;
  }
  int32_t shortest = std::numeric_limits<int32_t>::max();
  for (const auto& trigger : triggers_)
    if (trigger->Enabled()) shortest = std::min(shortest, trigger->Interval());
  shortest = std::max(shortest, TTrigger::kMinInterval);
  if (timer_ && timer_->Interval() == static_cast<uint32_t>(shortest)) return;
  ReleaseTimer();
  timer_ = std::make_unique<TTimer>();
  timer_->OnTimer = [this] { Tick(); };
  timer_->SetInterval(static_cast<uint32_t>(shortest));
  timer_->SetEnabled(true);
}

void TQxTimerPool::Tick() {
  if (Ticking()) return;
  const uint32_t now = GetTickCount();
  ticking_ = true;
  ++busy_;
  struct EndOfTick {
    TQxTimerPool& pool;
    ~EndOfTick() {
      pool.ticking_ = false;
      pool.removed_triggers_.clear();
      pool.replaced_timers_.clear();
      pool.LeaveBusy();
    }
  } end_of_tick{*this};

  // Handlers may add and remove triggers: visit those enabled now, each at most once, and
  // skip any that has left the pool or been disabled meanwhile.
  std::vector<TTrigger*> due;
  for (const auto& trigger : triggers_)
    if (trigger->Enabled()) due.push_back(trigger.get());
  for (TTrigger* trigger : due) {
    const bool still_here = std::any_of(triggers_.begin(), triggers_.end(),
                                        [&](const auto& t) { return t.get() == trigger; });
    if (still_here && trigger->Enabled()) trigger->CheckTick(now);
  }
  if (OnAllTriggers) {
    const TQxTriggerEvent handler = OnAllTriggers;
    handler(this, -1, 0, 0);
  }
}

}  // namespace vestrel
