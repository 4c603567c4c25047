#include "vcl/program_arguments.h"

namespace tideload {

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace tideload
