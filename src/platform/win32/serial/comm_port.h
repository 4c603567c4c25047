#pragma once

// The port class of the serial component on Windows: the communications
// functions of Win32.
#include "serial/win32_port.h"

namespace tideload {

using CommPort = Win32Port;

}  // namespace tideload
