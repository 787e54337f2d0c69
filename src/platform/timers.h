#pragma once
// The one queue of calls due at a moment of game time. Its lanes run at their own frame
// steps: the world's delayed calls in step 8, then the services' deliveries in step 8b.
// A lane runs what is due by due time, then by order of scheduling; what is scheduled
// while a lane runs waits for its next run; a call whose owner is gone never runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ref.h"

namespace engine {

enum class TimerLane { DelayedCalls, Deliveries };

class TimerQueue {
 public:
  void schedule(TimerLane lane, double due, const Handled& owner, std::function<void()> fn);
  void run(TimerLane lane, double now);
  // Lets go of the calls whose owner is gone.
  void dropOrphans();
  void clear(TimerLane lane);
  size_t size() const { return timers_.size(); }

 private:
  struct Timer {
    TimerLane lane;
    double due;
    uint64_t seq;
    std::shared_ptr<Lifeline> owner;
    std::function<void()> fn;
    bool orphaned() const { return !owner->target; }
  };
  std::vector<Timer> timers_;
  uint64_t nextSeq_ = 0;
};

}  // namespace engine
