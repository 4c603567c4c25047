#include "qt/timer_binding.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace tideload {

TimerBinding::~TimerBinding() {
    for (auto& bound : bound_) {
        bound->model->OnChanged = nullptr;
        bound->driver->stop();
    }
}

void TimerBinding::Bind(TTimer& timer) {
    auto bound = std::make_unique<Bound>(Bound{&timer, std::make_unique<QTimer>()});
    Bound* raw = bound.get();
    TApplication& application = application_;
    // Qt fires no timer again while its own timeout is being handled, so a
    // box opened from a tick would stop that timer until the box closed. The
    // tick runs from a queued call instead: the timeout returns at once and
    // the timer goes on firing in the box's loop, as the other timers do.
    // The call belongs to the QTimer, so a binding that ends drops it.
    QObject::connect(raw->driver.get(), &QTimer::timeout, [raw, &application] {
        QMetaObject::invokeMethod(
            raw->driver.get(),
            [raw, &application] {
                try {
                    raw->model->Tick();
                } catch (const std::exception& error) {
                    application.HandleException(error);
                }
            },
            Qt::QueuedConnection);
    });
    timer.OnChanged = [this, raw](TTimer&) { Arm(*raw); };
    Arm(*raw);
    bound_.push_back(std::move(bound));
}

const QTimer* TimerBinding::DriverOf(const TTimer& timer) const {
    for (const auto& bound : bound_) {
        if (bound->model == &timer) {
            return bound->driver.get();
        }
    }
    return nullptr;
}

void TimerBinding::Arm(Bound& bound) const {
    if (bound.model->Enabled() && bound.model->Interval() > 0) {
        // At least a millisecond: a scaled interval of 0 would spin the loop.
        const long scaled = std::lround(bound.model->Interval() * timeScale_);
        bound.driver->start(static_cast<int>(
            std::clamp(scaled, 1L, static_cast<long>(std::numeric_limits<int>::max()))));
    } else {
        bound.driver->stop();
    }
}

}  // namespace tideload
