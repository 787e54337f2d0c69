#pragma once
// TimedSequence: a coroutine owned by a component, resumed by the frame loop.
//
//   TimedSequence fadeOut() {
//     co_await seconds(0.5);
//     ...
//     co_await nextFrame();
//   }
//   start(fadeOut());   // runs at once up to its first wait
//
// Parameters are taken by value: a sequence outlives the call that starts it.
#include "platform/compat/coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

// Game time is a sum of frame lengths, so 30 frames of 1/60 s may fall short of 0.5 s by a
// rounding: moments this close (one microsecond) are the same moment.
constexpr double kTimeTolerance = 1e-6;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;        // game time, seconds
  virtual uint64_t frame() const = 0;    // number of the current frame
};

struct Wait {
  enum class Kind { None, Seconds, NextFrame } kind = Kind::None;
  double until = 0;     // for Seconds
  uint64_t frame = 0;   // for NextFrame: resume in a frame after this one
};

class TimedSequence {
 public:
  struct promise_type {
    const Clock* clock = nullptr;
    Wait wait;
    TimedSequence get_return_object() { return TimedSequence(handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using handle = std::coroutine_handle<promise_type>;

  TimedSequence() = default;
  explicit TimedSequence(handle h) : h_(h) {}
  TimedSequence(TimedSequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  TimedSequence& operator=(TimedSequence&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  TimedSequence(const TimedSequence&) = delete;
  ~TimedSequence() {
    if (h_) h_.destroy();
  }

  handle release() { return std::exchange(h_, {}); }

 private:
  handle h_;
};

struct SecondsAwaiter {
  double duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Wait{Wait::Kind::Seconds, p.clock->now() + duration, 0};
  }
  void await_resume() const noexcept {}
};

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(TimedSequence::handle h) const noexcept {
    auto& p = h.promise();
    p.wait = Wait{Wait::Kind::NextFrame, 0, p.clock->frame()};
  }
  void await_resume() const noexcept {}
};

inline SecondsAwaiter seconds(double t) { return {t}; }
inline NextFrameAwaiter nextFrame() { return {}; }

}  // namespace engine
