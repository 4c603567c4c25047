#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "wizard/port_discovery.h"

// What tideload-cli needs of its system (posix_cli_platform.cpp,
// win32_cli_platform.cpp).
namespace tideload {

// Whether standard error is a terminal (the progress line is redrawn then),
// and whether standard input is one (the version page may be asked there).
bool ErrorIsTerminal();
bool InputIsTerminal();
// The width of the terminal behind standard error; 80 when it cannot say.
int TerminalColumns();

// The path of the running program, for running it again per port.
std::string ProgramPath();

// What one child program gave: its exit code (-1 when it could not be
// started or was ended by a signal) and its standard output.
struct ChildResult {
    int exit_code = -1;
    std::string output;
};

// Runs the programs at once and waits for all of them. Each line a child
// writes to its standard error is handed to `on_error_line` with the
// child's index as it arrives. Empty (and `error` set) when the children
// cannot be run here.
std::vector<ChildResult> RunChildren(
    const std::vector<std::vector<std::string>>& commands,
    const std::function<void(std::size_t child, std::string_view line)>& on_error_line,
    std::string& error);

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
