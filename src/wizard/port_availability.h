#pragma once

#include <span>
#include <string_view>

#include "wizard/port_discovery.h"

namespace tideload {

// True when the port opens for exclusive use right now; it is closed again at once.
bool PortOpensExclusively(std::string_view name);

// Copies those of `present` that open exclusively right now into `out`, in
// order, at most out.size(); returns how many.
int KeepPortsThatOpen(std::span<const PortName> present, std::span<PortName> out);

}  // namespace tideload
