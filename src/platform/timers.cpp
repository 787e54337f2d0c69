/*
 * Splits the stored calls into due and still waiting on each run, puts the waiting ones back
 * first, and only then makes the due calls in order.
 */
#include "platform/timers.h"

#include <algorithm>

#include "platform/sequence.h"

namespace engine {

void TimerQueue::schedule(TimerLane lane, double due, const Handled& owner, std::function<void()> fn) {
  timers_.push_back({lane, due, nextSeq_++, owner.lifeline(), std::move(fn)});
}

void TimerQueue::run(TimerLane lane, double now) {
  if (timers_.empty()) return;
  std::vector<Timer> due;
  std::vector<Timer> later;
  for (auto& t : timers_) {
    if (t.orphaned()) continue;
    (t.lane == lane && now >= t.due - kTimeTolerance ? due : later).push_back(std::move(t));
  }
  timers_ = std::move(later);  // what the calls below schedule lands here, for the next run
  // The sequence number breaks ties because std::sort is not stable.
  std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  // Ownership is checked again here because an earlier call in this batch may have ended a later
  // one's owner.
  for (auto& t : due)
    if (!t.orphaned()) t.fn();
}

void TimerQueue::dropOrphans() {
  std::erase_if(timers_, [](const Timer& t) { return t.orphaned(); });
}

void TimerQueue::clear(TimerLane lane) {
  std::erase_if(timers_, [&](const Timer& t) { return t.lane == lane; });
}

}  // namespace engine
