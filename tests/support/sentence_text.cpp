#include "support/sentence_text.h"

#include <cstdio>

namespace tideload::test {
namespace {

// "*hh\r\n" for the sum of `body`, in upper-case digits.
std::string Closing(std::string_view body) {
    char closing[8];
    std::snprintf(closing, sizeof closing, "*%02X\r\n",
                  static_cast<unsigned>(SentenceCheckSum(body)));
    return closing;
}

}  // namespace

std::uint8_t SentenceCheckSum(std::string_view body) {
    std::uint8_t sum = 0;
    for (const char c : body) {
        sum ^= static_cast<std::uint8_t>(c);
    }
    return sum;
}

std::string Framed(std::string_view body, char start) {
    return std::string(1, start) + std::string(body) + Closing(body);
}

std::string Closed(std::string_view text) {
    return std::string(text) + Closing(text.empty() ? text : text.substr(1));
}

}  // namespace tideload::test
