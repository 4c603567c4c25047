#pragma once

#include <string>
#include <string_view>

#include "wizard/port_availability.h"
#include "wizard/port_discovery.h"

struct udev;

namespace tideload {

// The system's serial ports from libudev (subsystem tty). Works without a
// running udevd: then names come from sysfs attributes alone.
class UdevPortDiscovery : public PortDiscovery {
  public:
    UdevPortDiscovery();
    ~UdevPortDiscovery() override;
    UdevPortDiscovery(const UdevPortDiscovery&) = delete;
    UdevPortDiscovery& operator=(const UdevPortDiscovery&) = delete;

    int ListPresentPorts(std::span<PortName> out) override;
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override;

    // "FT232R USB UART (ttyUSB0)", or the name alone.
    std::string FriendlyName(const PortName& port) override;

  private:
    struct udev* udev_;
};

}  // namespace tideload
