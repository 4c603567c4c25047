#include "port_listing.h"

#include <algorithm>

namespace tideload {

std::vector<ListedPort> ListPorts(PortDiscovery& discovery, std::string& error) {
    std::vector<PortName> present(MaxPorts);
    std::vector<PortName> available(MaxPorts);
    const int present_count = discovery.ListPresentPorts(present);
    if (present_count < 0) {
        error = "the system's list of serial ports cannot be read";
        return {};
    }
    const std::span<const PortName> listed(present.data(), static_cast<std::size_t>(present_count));
    const int available_count = discovery.ListAvailablePorts(listed, available);
    const auto free_end = available.begin() + std::max(available_count, 0);
    std::vector<ListedPort> ports;
    for (const PortName& port : listed) {
        ports.push_back({std::string(port.View()), discovery.FriendlyName(port),
                         std::find(available.begin(), free_end, port) != free_end});
    }
    return ports;
}

void PrintPorts(std::FILE* out, const std::vector<ListedPort>& ports) {
    for (const ListedPort& port : ports) {
        std::fprintf(out, "%s\t%s\t%s\n", port.name.c_str(), port.friendly_name.c_str(),
                     port.can_open ? "free" : "busy");
    }
}

}  // namespace tideload
