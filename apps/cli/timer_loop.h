#pragma once

#include <chrono>
#include <csignal>
#include <exception>
#include <functional>
#include <vector>

#include "vcl/timer.h"

namespace tideload {

// The headless main loop: runs the port's hand-overs as they come and ticks
// each enabled timer once per interval (times the time scale), on the
// monotonic clock. Like a window system's timers, a timer that fell behind
// (during a pause) ticks once and is not made to catch up.
class TimerLoop {
  public:
    explicit TimerLoop(double time_scale) : time_scale_(time_scale) {}

    // The loop rearms the timer whenever its interval or enabled state change.
    void Add(TTimer& timer);

    // Runs until `done` returns true (checked after every step) or `stop` is set.
    void RunUntil(const std::function<bool()>& done, const volatile std::sig_atomic_t& stop);

    // Called once per step, for work the host polls (device change events).
    std::function<void()> OnStep;
    // An exception that escaped a handler; the loop goes on, as a window's
    // message loop does after showing it.
    std::function<void(const std::exception&)> OnException;

  private:
    // Runs `step`, handing an escaping exception to OnException.
    template <typename Step>
    void Guarded(Step&& step);

    using Clock = std::chrono::steady_clock;
    struct Entry {
        TTimer* timer;
        Clock::time_point due;
    };

    Clock::duration Period(const TTimer& timer) const;
    void Rearm(TTimer& timer);

    double time_scale_;
    std::vector<Entry> entries_;
};

}  // namespace tideload
