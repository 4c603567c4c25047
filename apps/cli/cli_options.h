#pragma once

#include <string>
#include <vector>

namespace tideload {

// tideload-cli's command line, as parsed.
struct Options {
    std::vector<std::string> ports;
    bool automatic = false;
    bool all = false;
    std::vector<std::string> auto_ports;
    bool bootloader = false;
    bool yes = false;
    bool no = false;
    std::string firmware_dir;
    double time_scale = 1.0;
    bool trace = false;
    bool no_confirm = false;
    bool json = false;
    // A file, or a folder (ending with a separator, or existing) that gets
    // one log per port.
    std::string log;
};

// "tideload-cli 0.1.0"
std::string ProgramAndVersion();

}  // namespace tideload
