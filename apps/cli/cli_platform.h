#pragma once

#include <memory>
#include <string>

#include "wizard/port_discovery.h"

// What tideload-cli needs of its system (posix_cli_platform.cpp,
// win32_cli_platform.cpp).
namespace tideload {

// Whether standard output is a terminal (the progress line is redrawn then).
bool OutputIsTerminal();

// Lets an interrupt or a termination request call `handler` (which only sets
// a flag), and keeps a closed output pipe from ending the program.
void InstallStopHandlers(void (*handler)(int));

// The system's list of serial ports.
std::unique_ptr<PortDiscovery> SystemPortDiscovery();

// Tells when serial ports come or go.
class PortChangeWatch {
  public:
    virtual ~PortChangeWatch() = default;
    // Looks without waiting; true when a port came or went since the last look.
    virtual bool TakeChanges() = 0;
};
// Null when the system gives no way of watching.
std::unique_ptr<PortChangeWatch> WatchPortChanges();

// Prints the reason behind "Serial port open error!" in the system's words,
// with the usual cure.
void ExplainOpenFailure(const std::string& port);

}  // namespace tideload
