#include "serial/port_error.h"

#include <cstring>

namespace tideload {

std::string SystemErrorText(int code) {
    // strerror's buffer may be shared between threads; the GNU strerror_r
    // returns either our buffer or a constant text.
    char buffer[256];
    return ::strerror_r(code, buffer, sizeof buffer);
}

std::string_view SystemCodeName() {
    return "errno";
}

}  // namespace tideload
