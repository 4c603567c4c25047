#include "timer_loop.h"

#include <algorithm>

#include "vcl/synchronize.h"

namespace tideload {

namespace {

constexpr auto MaxWait = std::chrono::milliseconds(50);

}  // namespace

TimerLoop::Clock::duration TimerLoop::Period(const TTimer& timer) const {
    const auto period = std::chrono::duration<double, std::milli>(timer.Interval() * time_scale_);
    return std::max<Clock::duration>(std::chrono::duration_cast<Clock::duration>(period),
                                     std::chrono::microseconds(100));
}

void TimerLoop::Add(TTimer& timer) {
    entries_.push_back({&timer, Clock::now() + Period(timer)});
    timer.OnChanged = [this](TTimer& changed) { Rearm(changed); };
}

void TimerLoop::Rearm(TTimer& timer) {
    for (Entry& entry : entries_) {
        if (entry.timer == &timer) {
            entry.due = Clock::now() + Period(timer);
        }
    }
}

template <typename Step>
void TimerLoop::Guarded(Step&& step) {
    try {
        step();
    } catch (const std::exception& error) {
        if (!OnException) {
            throw;
        }
        OnException(error);
    }
}

void TimerLoop::RunUntil(const std::function<bool()>& done,
                         const volatile std::sig_atomic_t& stop) {
    while (!done() && stop == 0) {
        auto next = Clock::now() + MaxWait;
        for (const Entry& entry : entries_) {
            if (entry.timer->Enabled()) {
                next = std::min(next, entry.due);
            }
        }
        // Rounded up: a wait rounded down to 0 ms would spin through the last
        // fraction of a millisecond before every tick.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        Guarded([&] { CheckSynchronize(std::max(wait, std::chrono::milliseconds(0))); });
        if (OnStep) {
            OnStep();
        }
        for (Entry& entry : entries_) {
            const auto now = Clock::now();
            if (!entry.timer->Enabled() || now < entry.due) {
                continue;
            }
            entry.due += Period(*entry.timer);
            if (entry.due <= now) {
                entry.due = now + Period(*entry.timer);
            }
            Guarded([&] { entry.timer->Tick(); });
            if (done() || stop != 0) {
                return;
            }
        }
    }
}

}  // namespace tideload
