#include "serial/port_error.h"

namespace tideload {

std::string PortError::Describe() const {
    if (!Failed()) {
        return {};
    }
    std::string description = call;
    if (!path.empty()) {
        description += ' ';
        description += path;
    }
    description += ": ";
    if (!text.empty()) {
        description += text;
        description += " (";
    }
    description += SystemCodeName();
    description += ' ';
    description += std::to_string(code);
    if (!text.empty()) {
        description += ')';
    }
    return description;
}

PortError SystemFailure(std::string_view call, std::string_view path, int code) {
    return PortError{std::string(call), std::string(path), code, SystemErrorText(code)};
}

}  // namespace tideload
