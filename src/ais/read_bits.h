#pragma once

#include <cstdint>
#include <cstring>

#include "sentence/payload_bits.h"

namespace tideload {

// The `width` bits (1 to 32) of the payload starting at bit `offset`, the
// first of them the most significant bit of the result. Bits beyond the
// 127-byte data area read as zero; a width outside 1 to 32 gives 0.
inline std::uint32_t ReadBits(const PayloadBits& bits, std::uint16_t offset, int width) {
    if (width < 1 || width > 32) {
        return 0;
    }
    constexpr std::size_t kBytes = sizeof bits.data;
    const std::size_t first = offset >> 3;
    std::uint8_t window[5] = {};
    if (first + sizeof window <= kBytes) {
        std::memcpy(window, bits.data + first, sizeof window);
    } else {
        for (std::size_t i = 0; i < sizeof window && first + i < kBytes; ++i) {
            window[i] = bits.data[first + i];
        }
    }
    const std::uint64_t word = (std::uint64_t{window[0]} << 32) | (std::uint64_t{window[1]} << 24) |
                               (std::uint64_t{window[2]} << 16) | (std::uint64_t{window[3]} << 8) |
                               std::uint64_t{window[4]};
    const int shift = 40 - (offset & 7) - width;
    return static_cast<std::uint32_t>((word >> shift) & ((std::uint64_t{1} << width) - 1));
}

}  // namespace tideload
