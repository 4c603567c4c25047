#pragma once

#include <string_view>

#include "serial/port_error.h"

namespace tideload {

// Whether a read, write or wait for events that failed with the system's
// error `code` means the line is gone: the device was pulled or switched
// off, its driver went with it (posix_line_loss.cpp, win32_line_loss.cpp).
// Other failures (a write's time limit, a refused setting) leave the line.
bool LineLostCode(int code);

// What a removal of the port's device that the system announced is
// recorded as, for `path` (the port's device path).
PortError RemovalFailure(std::string_view path);

}  // namespace tideload
