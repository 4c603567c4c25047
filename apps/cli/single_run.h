#pragma once

#include <csignal>
#include <string>

#include "cli_options.h"

namespace tideload {

// One upgrade on one port (`port` empty: found automatically), with the
// window's model driven headless. Returns the exit code.
int RunOne(const Options& options, const std::string& port,
           const volatile std::sig_atomic_t& stop_requested);

}  // namespace tideload
