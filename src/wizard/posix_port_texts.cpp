#include <algorithm>
#include <cctype>

#include "wizard/port_texts.h"

namespace tideload {

// Ports here are device names (ttyUSB0) or paths; a bare number names no
// port and would be looked for as /dev/7.
std::string_view ManualPortNotice() {
    return "Notice: When the desired serial port is not listed in the drop down menu, type its "
           "name (for example ttyUSB0) or its path in the blank field to establish connection.";
}

std::string TypedPortError(std::string_view port) {
    const bool bare_number = !port.empty() && std::all_of(port.begin(), port.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (!bare_number) {
        return {};
    }
    return "There is no serial port named \"" + std::string(port) +
           "\". Type the port's name, for example ttyUSB0 or ttyS1, or its path.";
}

}  // namespace tideload
