#pragma once

#include <QTimer>
#include <memory>
#include <vector>

#include "vcl/application.h"
#include "vcl/timer.h"

namespace tideload {

// Drives TTimer models with QTimers: each model's Interval and Enabled arm
// its QTimer, and each timeout runs the model's Tick, also while a modal box
// that the handler itself opened is up (the handler then runs again inside
// it, as a timer does under a modal box on every platform). An exception
// that escapes a handler is shown by the application and the timer goes on.
// Every interval is multiplied by `timeScale` (positive; below 1 runs the
// wizard faster, for tests).
class TimerBinding {
  public:
    explicit TimerBinding(TApplication& application, double timeScale = 1.0)
        : application_(application), timeScale_(timeScale) {}
    ~TimerBinding();
    TimerBinding(const TimerBinding&) = delete;
    TimerBinding& operator=(const TimerBinding&) = delete;

    // The model must outlive this binding or be unbound by its end.
    void Bind(TTimer& timer);
    // The QTimer that drives `timer`; null when it is not bound.
    const QTimer* DriverOf(const TTimer& timer) const;
    double TimeScale() const { return timeScale_; }

  private:
    struct Bound {
        TTimer* model;
        std::unique_ptr<QTimer> driver;
    };

    void Arm(Bound& bound) const;

    TApplication& application_;
    double timeScale_;
    std::vector<std::unique_ptr<Bound>> bound_;
};

}  // namespace tideload
