#include "cli_platform.h"

namespace tideload {

// One process per port needs pipes read without blocking the others; the
// Windows build does not have that yet.
std::vector<ChildResult> RunChildren(const std::vector<std::vector<std::string>>&,
                                     const std::function<void(std::size_t, std::string_view)>&,
                                     std::string& error) {
    error =
        "several ports at once are not available in the Windows build yet; run one "
        "tideload-cli per port";
    return {};
}

}  // namespace tideload
