#pragma once

#include <string>
#include <string_view>

namespace tideload {

// What the window says about port names. Systems name their ports
// differently (a number on one, a device name on another), so each system
// has its own file with these texts.

// The manual mode's notice below the port box.
std::string_view ManualPortNotice();

// Empty when `port` may name a serial port on this system; otherwise the
// warning to show instead of trying to open it.
std::string TypedPortError(std::string_view port);

}  // namespace tideload
