#pragma once

#include <cstdio>
#include <string>

namespace tideload::fuzz {

// "$" + body + "*" + check sum + CR LF: the lines a well-behaved device sends
// to lead the wizard or the engine into a stage before the fuzz bytes come.
inline std::string Sentence(const std::string& body) {
    unsigned sum = 0;
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + body + tail;
}

// A status item from the device, in the long DBG form with the letter R.
inline std::string DeviceDbg(int code, int value) {
    return Sentence("PQXN,R,DBG," + std::to_string(code) + "," + std::to_string(value) + ",,,,,,");
}

}  // namespace tideload::fuzz
