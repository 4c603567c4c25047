#pragma once

#include <string>

namespace tideload::test {

// The device's status item as it answers the wizard:
// "$PQXN,R,DBG,<code>,<value>,,,,,,*hh\r\n".
std::string DeviceDbg(int code, int value);

}  // namespace tideload::test
