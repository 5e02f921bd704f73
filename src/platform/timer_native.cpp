// Simulated timers: each running timer is due Interval milliseconds after it was (re)started
// or last fired, on the simulated clock.
#include <map>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"

namespace vestrel {

namespace {

struct Schedule {
  TTimer* timer;
  uint32_t due;
};

// By id, so that timers fire in the order they were started. Never destroyed: timers owned
// by other statics may still go at the end of the program.
std::map<uintptr_t, Schedule>& Schedules() {
  static auto* running = new std::map<uintptr_t, Schedule>;
  return *running;
}

uintptr_t g_next_id = 1;

}  // namespace

TTimer::TTimer() {
  Restart();
}

TTimer::~TTimer() {
  Schedules().erase(id_);
}

void TTimer::Restart() {
  Schedules().erase(id_);
  id_ = 0;
  if (!Running()) return;
  id_ = g_next_id++;
  Schedules()[id_] = Schedule{this, GetTickCount() + interval_};
}

namespace simulated_timers {

int RunningCount() {
  return static_cast<int>(Schedules().size());
}

void Run(uint32_t milliseconds) {
  for (uint32_t step = 0; step < milliseconds; ++step) {
    simulated_clock::Advance(1);
    const uint32_t now = GetTickCount();
    // Handlers may start and stop timers: collect the due ones first, then look each up
    // again before firing it.
    std::vector<uintptr_t> due;
    for (const auto& [id, schedule] : Schedules())
      if (static_cast<int32_t>(now - schedule.due) >= 0) due.push_back(id);
    for (uintptr_t id : due) {
      const auto found = Schedules().find(id);
      if (found == Schedules().end()) continue;
      found->second.due = now + found->second.timer->Interval();
      const std::function<void()> handler = found->second.timer->OnTimer;
      if (handler) handler();
    }
  }
}

}  // namespace simulated_timers

}  // namespace vestrel
