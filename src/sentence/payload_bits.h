#pragma once

#include <cstdint>

namespace tideload {

// The unpacked bits of one AIS message. Bit 0 of the message is the most
// significant bit of data[0]. 127 bytes hold the largest message that 168
// payload characters can carry.
struct PayloadBits {
    std::uint8_t data[127];
    std::uint16_t bitCount;
};

}  // namespace tideload
