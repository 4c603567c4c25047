#pragma once

#include <span>
#include <string>
#include <string_view>

#include "wizard/port_discovery.h"

namespace tideload {

// What the system tells about one terminal device, gathered from udev
// properties or sysfs. Empty texts are unknown.
struct TtyDevice {
    std::string name;         // "ttyUSB0"
    bool has_parent = false;  // a bus device stands behind it (virtual consoles have none)
    int uart_type = -1;       // /sys/class/tty/<name>/type for legacy ports; -1 unknown
    std::string model;        // ID_MODEL_FROM_DATABASE / ID_MODEL / USB "product"
    std::string vendor;       // ID_VENDOR_FROM_DATABASE / ID_VENDOR / USB "manufacturer"
    std::string usb_id;       // "0403:6001"
};

// True for a real serial port: one with a bus device behind it, and a legacy
// ttyS port only when a UART answers there (type not 0). The system console
// is never offered: nothing may open or write it.
bool IsSerialPort(const TtyDevice& device, std::string_view console_names);

// "FT232R USB UART (ttyUSB0)": model, else vendor, else the USB id, and the
// device name; the name alone when nothing is known.
std::string FriendlyPortName(const TtyDevice& device);

// ttyS2 before ttyS10: runs of digits compare by value.
bool NaturalLess(std::string_view a, std::string_view b);
void SortNatural(std::span<PortName> names);

}  // namespace tideload
