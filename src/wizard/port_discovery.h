#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tideload {

inline constexpr int MaxPorts = 256;

// A serial port as the system names it: a device name ("ttyUSB0") or a path
// ("/dev/pts/3", "/dev/serial/by-id/..."). Fixed size so that the port lists
// of the window need no allocation.
struct PortName {
    static constexpr std::size_t Capacity = 128;

    std::array<char, Capacity> text{};

    std::string_view View() const;
    // Copies `name`; a name that does not fit leaves the entry empty and
    // gives false.
    bool Assign(std::string_view name);

    bool operator==(const PortName& other) const { return View() == other.View(); }
};

// The longest port text that the window takes from its port box.
inline constexpr std::size_t MaxPortTextLength = PortName::Capacity - 1;

// Where the window learns which serial ports exist and which can be opened.
// The system's implementation watches the device tree; tests list
// pseudo-terminals.
class PortDiscovery {
  public:
    virtual ~PortDiscovery() = default;

    // Writes the ports that the system lists, in natural order, at most
    // out.size(); returns how many, or -1 when the system could not be asked
    // (the window then keeps its old list).
    virtual int ListPresentPorts(std::span<PortName> out) = 0;

    // Writes those of `present` that can be opened for exclusive use right
    // now, in the same order; returns how many, or -1 when the check could
    // not be made at all.
    virtual int ListAvailablePorts(std::span<const PortName> present, std::span<PortName> out) = 0;

    // What the port box shows for `port`: "FT232R USB UART (ttyUSB0)", or the
    // name alone when the system tells nothing more.
    virtual std::string FriendlyName(const PortName& port) { return std::string(port.View()); }
};

}  // namespace tideload
