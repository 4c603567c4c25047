#pragma once

#include "serial/unique_fd.h"

struct udev;
struct udev_monitor;

namespace tideload {

// Tells when serial ports come or go. A udev monitor on subsystem tty:
// "udev" events where udevd runs, else the kernel's own, which need no
// daemon; where neither can be had, inotify on /dev. The window's loop
// watches Fd() and, when it turns readable, calls TakeChanges() and sets
// PortRefreshPending on a change.
class PortChangeMonitor {
  public:
    PortChangeMonitor();
    ~PortChangeMonitor();
    PortChangeMonitor(const PortChangeMonitor&) = delete;
    PortChangeMonitor& operator=(const PortChangeMonitor&) = delete;

    // -1 when no way of watching could be had.
    int Fd() const;
    // Drains what is waiting; true when a port was added or removed.
    bool TakeChanges();

  private:
    struct udev* udev_ = nullptr;
    struct udev_monitor* monitor_ = nullptr;
    UniqueFd inotify_;
};

}  // namespace tideload
