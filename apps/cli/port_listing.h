#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "wizard/port_discovery.h"

namespace tideload {

struct ListedPort {
    std::string name;
    std::string friendly_name;
    bool can_open = false;
};

// The ports the system lists, each with its friendly name and whether it can
// be opened for exclusive use right now. `error` is set when the system
// could not be asked.
std::vector<ListedPort> ListPorts(PortDiscovery& discovery, std::string& error);

// --list-ports: one port a line, "name<TAB>friendly name<TAB>free|busy".
void PrintPorts(std::FILE* out, const std::vector<ListedPort>& ports);

}  // namespace tideload
