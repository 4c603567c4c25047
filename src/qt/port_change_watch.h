#pragma once

#include <QSocketNotifier>
#include <memory>

#include "wizard/form1.h"
#include "wizard/udev_port_change_monitor.h"

namespace tideload {

// Watches the system's serial-port changes from the Qt loop and tells the
// form, which rebuilds its port lists at its next ticks. Does nothing where
// no way of watching could be had.
class PortChangeWatch {
  public:
    explicit PortChangeWatch(TForm1& form);

  private:
    TForm1& form_;
    PortChangeMonitor monitor_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace tideload
