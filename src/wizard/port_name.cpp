#include "wizard/port_discovery.h"

#include <algorithm>

namespace tideload {

std::string_view PortName::View() const {
    const auto end = std::find(text.begin(), text.end(), '\0');
    return std::string_view(text.data(), static_cast<std::size_t>(end - text.begin()));
}

bool PortName::Assign(std::string_view name) {
    text.fill('\0');
    if (name.size() >= Capacity || name.find('\0') != std::string_view::npos) {
        return false;
    }
    std::copy(name.begin(), name.end(), text.begin());
    return true;
}

}  // namespace tideload
