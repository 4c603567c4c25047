#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tideload {

// The general exception of the component layer. Components raise it with a
// fixed user-facing text that carries an error code, e.g.
// "Port already assigned (open) (Error: -1)".
class Exception : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;

    // The text with its one "%d" replaced by the code in decimal. A text
    // without a placeholder is taken as it is.
    static Exception WithCode(std::string_view text, int code) {
        std::string message(text);
        const auto at = message.find("%d");
        if (at != std::string::npos) {
            message.replace(at, 2, std::to_string(code));
        }
        return Exception(message);
    }
};

}  // namespace tideload
