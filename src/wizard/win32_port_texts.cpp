#include "wizard/port_texts.h"

namespace tideload {

// Ports here are COM1..COM256, and a typed bare number N opens COMN.
std::string_view ManualPortNotice() {
    return "Notice: When the desired serial port is not listed in the drop down menu, input the "
           "port number directly in the blank field to establish connnection.";
}

std::string TypedPortError(std::string_view) {
    return {};
}

}  // namespace tideload
