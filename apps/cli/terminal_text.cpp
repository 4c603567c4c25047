#include "terminal_text.h"

#include <cstdio>

namespace tideload {
namespace {

void AppendEscaped(std::string& out, unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02x", value & 0xFFu);
    out += text;
}

// The length of the UTF-8 sequence at the start of `text`; 0 when none is.
std::size_t SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string TerminalText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto byte = static_cast<unsigned char>(utf8[0]);
        if (byte < 0x20 || byte == 0x7F) {
            AppendEscaped(out, byte);
            utf8.remove_prefix(1);
            continue;
        }
        if (byte < 0x80) {
            out.push_back(utf8[0]);
            utf8.remove_prefix(1);
            continue;
        }
        const std::size_t length = SequenceLength(utf8);
        if (length == 0) {
            AppendEscaped(out, byte);
            utf8.remove_prefix(1);
            continue;
        }
        // U+0080..U+009F, the C1 controls, are C2 80..C2 9F.
        const auto second = static_cast<unsigned char>(utf8[1]);
        if (byte == 0xC2 && second < 0xA0) {
            AppendEscaped(out, second);
        } else {
            out.append(utf8.substr(0, length));
        }
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace tideload
