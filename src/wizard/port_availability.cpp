#include "wizard/port_availability.h"

#include "serial/comm_port.h"

namespace tideload {

bool PortOpensExclusively(std::string_view name) {
    CommPort port;
    const bool opened = port.Open(DevicePath(name)) == 0;
    port.Close();
    return opened;
}

int KeepPortsThatOpen(std::span<const PortName> present, std::span<PortName> out) {
    std::size_t count = 0;
    for (const PortName& name : present) {
        if (count == out.size()) {
            break;
        }
        if (PortOpensExclusively(name.View())) {
            out[count++] = name;
        }
    }
    return static_cast<int>(count);
}

}  // namespace tideload
