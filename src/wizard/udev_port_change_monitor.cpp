#include "wizard/udev_port_change_monitor.h"

#include <libudev.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tideload {

PortChangeMonitor::PortChangeMonitor() {
    udev_ = udev_new();
    if (udev_ != nullptr) {
        const char* source = access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
        monitor_ = udev_monitor_new_from_netlink(udev_, source);
        if (monitor_ != nullptr &&
            (udev_monitor_filter_add_match_subsystem_devtype(monitor_, "tty", nullptr) < 0 ||
             udev_monitor_enable_receiving(monitor_) < 0)) {
            udev_monitor_unref(monitor_);
            monitor_ = nullptr;
        }
    }
    if (monitor_ == nullptr) {
        inotify_ = UniqueFd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (inotify_.valid() &&
            inotify_add_watch(inotify_.get(), "/dev", IN_CREATE | IN_DELETE) < 0) {
            inotify_.reset();
        }
    }
}

PortChangeMonitor::~PortChangeMonitor() {
    if (monitor_ != nullptr) {
        udev_monitor_unref(monitor_);
    }
    if (udev_ != nullptr) {
        udev_unref(udev_);
    }
}

int PortChangeMonitor::Fd() const {
    if (monitor_ != nullptr) {
        return udev_monitor_get_fd(monitor_);
    }
    return inotify_.get();
}

bool PortChangeMonitor::TakeChanges() {
    bool changed = false;
    if (monitor_ != nullptr) {
        while (udev_device* device = udev_monitor_receive_device(monitor_)) {
            const char* action = udev_device_get_action(device);
            if (action != nullptr &&
                (std::strcmp(action, "add") == 0 || std::strcmp(action, "remove") == 0)) {
                changed = true;
            }
            udev_device_unref(device);
        }
        return changed;
    }
    if (!inotify_.valid()) {
        return false;
    }
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(inotify_.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return changed;
        }
        for (ssize_t offset = 0; offset < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char* name = buffer + offset + static_cast<ssize_t>(sizeof event);
            if (event.len > 0 && std::strncmp(name, "tty", 3) == 0) {
                changed = true;
            }
            offset += static_cast<ssize_t>(sizeof event + event.len);
        }
    }
}

}  // namespace tideload
