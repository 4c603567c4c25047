#pragma once

#include <functional>

#include "vcl/component.h"
#include "vcl/controls.h"

namespace tideload {

// A timer model. It keeps no clock: its host calls Tick once per Interval
// while it is enabled (the GUI through a QTimer, the CLI and the tests with
// their own clock), so wizard time can be driven step by step.
class TTimer : public TComponent {
  public:
    TTimer() = default;

    int Interval() const { return interval_; }
    void SetInterval(int milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // One elapsed interval: runs OnTimer when the timer is enabled.
    void Tick();

    TNotifyEvent OnTimer;
    // Called when Interval or Enabled change, so that a host can rearm.
    std::function<void(TTimer&)> OnChanged;

  private:
    int interval_ = 1000;
    bool enabled_ = true;
    int tag_ = 0;
};

}  // namespace tideload
