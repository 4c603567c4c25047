#pragma once

#include <cstddef>
#include <cstdint>

#include "sentence/payload_bits.h"

namespace tideload {

// Eight bytes from b on, the first the most significant.
inline std::uint64_t BigEndianWord(const std::uint8_t* b) {
    return (std::uint64_t{b[0]} << 56) | (std::uint64_t{b[1]} << 48) | (std::uint64_t{b[2]} << 40) |
           (std::uint64_t{b[3]} << 32) | (std::uint64_t{b[4]} << 24) | (std::uint64_t{b[5]} << 16) |
           (std::uint64_t{b[6]} << 8) | std::uint64_t{b[7]};
}

// The `width` bits (1 to 32) of the payload starting at bit `offset`, the
// first of them the most significant bit of the result. Bits beyond the
// data area read as zero; a width outside 1 to 32 gives 0.
inline std::uint32_t ReadBits(const PayloadBits& bits, std::uint16_t offset, int width) {
    if (width < 1 || width > 32) {
        return 0;
    }
    constexpr std::size_t kBytes = sizeof bits.data;
    const std::size_t first = offset >> 3;
    // Eight bytes always hold the field (at most 7 + 32 bits); near the end
    // of the area the missing bytes count as zero.
    std::uint64_t word = 0;
    if (first + 8 <= kBytes) {
        word = BigEndianWord(bits.data + first);
    } else {
        for (std::size_t i = 0; i < 8; ++i) {
            const std::uint64_t byte = first + i < kBytes ? bits.data[first + i] : 0;
            word |= byte << (56 - 8 * i);
        }
    }
    return static_cast<std::uint32_t>((word << (offset & 7)) >> (64 - width));
}

// ReadBits for a field whose place is fixed when compiling and whose eight
// bytes lie inside the data area: no checks left, a load and two shifts.
template <std::uint16_t Offset, int Width>
std::uint32_t ReadFixedBits(const PayloadBits& bits) {
    static_assert(Width >= 1 && Width <= 32);
    constexpr std::size_t kFirst = Offset >> 3;
    static_assert(kFirst + 8 <= sizeof bits.data);
    const std::uint64_t word = BigEndianWord(bits.data + kFirst);
    return static_cast<std::uint32_t>((word << (Offset & 7)) >> (64 - Width));
}

}  // namespace tideload
