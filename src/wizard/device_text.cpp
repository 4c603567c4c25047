#include "wizard/device_text.h"

namespace tideload {

void AppendDeviceText(std::string& out, std::string_view latin1) {
    for (const char c : latin1) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else {
            out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
}

std::string DeviceText(std::string_view latin1) {
    std::string text;
    text.reserve(latin1.size());
    AppendDeviceText(text, latin1);
    return text;
}

std::string DeviceField(std::string_view latin1) {
    while (!latin1.empty() &&
           (latin1.back() == '\r' || latin1.back() == '\n' || latin1.back() == ' ')) {
        latin1.remove_suffix(1);
    }
    return DeviceText(latin1);
}

}  // namespace tideload
