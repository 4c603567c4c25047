#pragma once

#include <string>
#include <vector>

#include "wizard/port_discovery.h"

namespace tideload {

// Ports named by the user instead of found by the system: a testing aid for
// pseudo-terminals, which raise no device events and carry no bus device.
// Availability is the same exclusive-open test as for real ports.
class ListedPortDiscovery : public PortDiscovery {
  public:
    explicit ListedPortDiscovery(std::vector<std::string> names) : names_(std::move(names)) {}

    int ListPresentPorts(std::span<PortName> out) override;
    int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) override;

  private:
    std::vector<std::string> names_;
};

}  // namespace tideload
