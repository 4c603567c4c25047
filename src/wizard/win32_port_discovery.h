#pragma once

#include <string>

#include "wizard/port_availability.h"
#include "wizard/port_discovery.h"

namespace tideload {

// The system's serial ports from SetupAPI: the present devices of the Ports
// and Modem classes whose device key names a "COMn" port (printer ports and
// the like are left out). Listing opens no port.
class SetupApiPortDiscovery : public PortDiscovery {
  public:
    int ListPresentPorts(std::span<PortName> out) override;
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override;

    // The device's friendly name ("USB Serial Port (COM5)"), a modem's
    // description with its port, or the name alone when the port has none
    // or is not listed.
    std::string FriendlyName(const PortName& port) override;
};

}  // namespace tideload
