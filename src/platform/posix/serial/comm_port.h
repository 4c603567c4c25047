#pragma once

// The port class of the serial component on Linux: termios.
#include "serial/posix_port.h"

namespace tideload {

using CommPort = PosixPort;

}  // namespace tideload
