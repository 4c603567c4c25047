#include "gui/timer_binding.h"

#include <exception>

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
    QObject::connect(raw->driver.get(), &QTimer::timeout, [raw, &application] {
        try {
            raw->model->Tick();
        } catch (const std::exception& error) {
            application.HandleException(error);
        }
    });
    timer.OnChanged = [raw](TTimer&) { Arm(*raw); };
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

void TimerBinding::Arm(Bound& bound) {
    if (bound.model->Enabled() && bound.model->Interval() > 0) {
        bound.driver->start(bound.model->Interval());
    } else {
        bound.driver->stop();
    }
}

}  // namespace tideload
