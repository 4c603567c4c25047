#pragma once

// Sentence texts as a device or a host puts them on the line, framed here
// independently of the code under test.

#include <cstdint>
#include <string>
#include <string_view>

namespace tideload::test {

// XOR of the characters of `body`, the text between the start character
// and "*".
std::uint8_t SentenceCheckSum(std::string_view body);

// "GPGGA,..." (without start character) to "$GPGGA,...*hh\r\n".
std::string Framed(std::string_view body, char start = '$');

// "$GPGGA,..." or "!AIVDM,..." (with its start character) closed with
// "*hh\r\n".
std::string Closed(std::string_view text);

}  // namespace tideload::test
