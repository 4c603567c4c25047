#pragma once

#include <string>
#include <vector>

#include "cli_options.h"

namespace tideload {

// One upgrade per port, each in its own tideload-cli process (the engine's
// state belongs to one run), all at once: each child's progress and boxes
// are shown as they come with its port before them, then a table of the
// results. A device that fails does not stop the others. With `skip_silent`
// (--auto --all) a port where no device answered is listed as such and does
// not count. Returns the worst exit code of the runs.
int RunParallel(const Options& options, const std::vector<std::string>& ports, bool skip_silent);

}  // namespace tideload
