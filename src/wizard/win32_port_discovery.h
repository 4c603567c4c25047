#pragma once

#include <string>
#include <string_view>

#include "wizard/port_availability.h"
#include "wizard/port_discovery.h"

namespace tideload {

// The system's serial ports from SetupAPI: the present devices of the Ports
// class whose registry key names a "COMn" port (printer ports and the like
// are left out).
class SetupApiPortDiscovery : public PortDiscovery {
  public:
    int ListPresentPorts(std::span<PortName> out) override;
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override;

    // The device's friendly name ("USB Serial Port (COM5)"), or the name
    // alone when the port has none or is not listed.
    std::string FriendlyName(std::string_view name);
};

}  // namespace tideload
