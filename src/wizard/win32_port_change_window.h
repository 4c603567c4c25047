#pragma once

#include <cstdint>
#include <string>

namespace tideload {

// True for a WM_DEVICECHANGE that means a serial port came or went: an
// arrival or a completed removal (`event`, the message's wParam) of a port
// or of a device interface (`device_type`, the dbch_devicetype of its header).
bool IsPortChange(std::uintptr_t event, std::uint32_t device_type);

// What a WM_DEVICECHANGE tells of a serial port that went: whether a port
// or a port's device interface was removed, and the port's name ("COM5")
// when the message names it (a port's broadcast does, an interface's does
// not). `broadcast` is the message's lParam as a Unicode window gets it.
struct PortRemoval {
    bool removed = false;
    std::string name;
};
PortRemoval RemovedPort(std::uintptr_t event, const void* broadcast);

// Hears of serial ports that come or go: a message-only window registered
// with RegisterDeviceNotification for the COM port interface. It belongs to
// the thread that made it, whose loop calls TakeChanges; the window's
// PortRefreshPending is set from there, as on Linux from the udev monitor.
class PortChangeWindow {
  public:
    PortChangeWindow();
    ~PortChangeWindow();
    PortChangeWindow(const PortChangeWindow&) = delete;
    PortChangeWindow& operator=(const PortChangeWindow&) = delete;

    // The window (an HWND), null when it could not be made.
    void* Handle() const { return window_; }

    // Runs the messages waiting for the window; true when a port came or
    // went since the last call.
    bool TakeChanges();

    // The window procedure's part: notes a WM_DEVICECHANGE.
    void DeviceChanged(std::uintptr_t event, std::uint32_t device_type);

  private:
    void* window_ = nullptr;
    void* notification_ = nullptr;
    bool changed_ = false;
};

}  // namespace tideload
