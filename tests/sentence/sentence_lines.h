#pragma once

#include <cstdio>
#include <string>

namespace tideload::testing {

// Closes a sentence text ("$..." or "!...") with its check sum and CR LF,
// computed here independently of the code under test.
inline std::string Sentence(const std::string& text) {
    unsigned sum = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        sum ^= static_cast<unsigned char>(text[i]);
    }
    char closing[8];
    std::snprintf(closing, sizeof closing, "*%02X\r\n", sum);
    return text + closing;
}

}  // namespace tideload::testing
