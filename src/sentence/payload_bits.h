#pragma once

#include <cstdint>

namespace tideload {

// The unpacked bits of one AIS message. Bit 0 of the message is the most
// significant bit of data[0]. The area holds the longest assembled message:
// nine sentences of 72 payload characters.
inline constexpr std::size_t kPayloadBitsBytes = (9 * 72 * 6 + 7) / 8;

struct PayloadBits {
    std::uint8_t data[kPayloadBitsBytes];
    std::uint16_t bitCount;
};

}  // namespace tideload
