#pragma once

#include <QTimer>
#include <memory>
#include <vector>

#include "vcl/application.h"
#include "vcl/timer.h"

namespace tideload {

// Drives TTimer models with QTimers: each model's Interval and Enabled arm
// its QTimer, and each timeout runs the model's Tick. An exception that
// escapes a handler is shown by the application and the timer goes on.
class TimerBinding {
  public:
    explicit TimerBinding(TApplication& application) : application_(application) {}
    ~TimerBinding();
    TimerBinding(const TimerBinding&) = delete;
    TimerBinding& operator=(const TimerBinding&) = delete;

    // The model must outlive this binding or be unbound by its end.
    void Bind(TTimer& timer);
    // The QTimer that drives `timer`; null when it is not bound.
    const QTimer* DriverOf(const TTimer& timer) const;

  private:
    struct Bound {
        TTimer* model;
        std::unique_ptr<QTimer> driver;
    };

    static void Arm(Bound& bound);

    TApplication& application_;
    std::vector<std::unique_ptr<Bound>> bound_;
};

}  // namespace tideload
