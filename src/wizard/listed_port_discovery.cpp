#include "wizard/listed_port_discovery.h"

#include "wizard/port_availability.h"
#include "wizard/serial_port_rules.h"

namespace tideload {

int ListedPortDiscovery::ListPresentPorts(std::span<PortName> out) {
    std::size_t count = 0;
    for (const std::string& name : names_) {
        if (count == out.size()) {
            break;
        }
        if (out[count].Assign(name)) {
            ++count;
        }
    }
    SortNatural(out.first(count));
    return static_cast<int>(count);
}

int ListedPortDiscovery::ListAvailablePorts(std::span<const PortName> present,
                                            std::span<PortName> out) {
    return KeepPortsThatOpen(present, out);
}

}  // namespace tideload
