/*
 * Validates and converts firmware blocks of two sizes: a file form protected by one XOR byte over
 * the data, and a sum form protected by a 16-bit sum of the data. CheckBlock runs its tests in a
 * fixed order (size, tag, length, check) and reports only the first failure as text. BlockDataSum
 * and ToFileForm let a caller total the data bytes and rewrite a sum-form block into file form.
 */
#include "tidesim/firmware_block.h"

#include <cstdio>
#include <cstring>

namespace tideload::sim {
namespace {

constexpr std::uint8_t kTag[] = {0x43, 0x30, 0x44, 0x45};  // "C0DE"

// XOR of the first length data bytes; the caller must keep kDataOffset + length within the block.
std::uint8_t DataXor(std::span<const std::uint8_t> block, std::size_t length) {
    std::uint8_t value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        value ^= block[kDataOffset + i];
    }
    return value;
}

// Formats into 96 characters; snprintf cuts any longer message short.
std::string Problem(const char* format, int block_number, unsigned first, unsigned second) {
    char text[96];
    std::snprintf(text, sizeof text, format, block_number, first, second);
    return text;
}

}  // namespace

// Class digit 1 selects the sum form's size; any other digit, 0 or unknown values included,
// selects the file form's.
std::size_t BlockSizeForClass(int class_digit) {
    return class_digit == 1 ? kSumBlockSize : kFileBlockSize;
}

BlockCheck CheckBlock(std::span<const std::uint8_t> block, int block_number) {
    BlockCheck check;
    if (block.size() != kFileBlockSize && block.size() != kSumBlockSize) {
        check.problem =
            Problem("block %d: %u bytes, expected %u", block_number,
                    static_cast<unsigned>(block.size()), static_cast<unsigned>(kFileBlockSize));
        return check;
    }
    if (std::memcmp(block.data(), kTag, sizeof kTag) != 0) {
        check.problem = Problem(
            "block %d: tag %08X, expected %08X (C0DE)", block_number,
            static_cast<unsigned>(block[0] << 24 | block[1] << 16 | block[2] << 8 | block[3]),
            0x43304445u);
        return check;
    }
    // Little-endian 12-bit length: bytes 0x34 and 0xF1 give 0xF134 & 0x0FFF = 0x134 (308), so the
    // top four bits of byte 5 are not part of it.
    check.length = static_cast<std::size_t>((block[4] | block[5] << 8) & 0x0FFF);
    if (check.length > kDataAreaSize) {
        check.problem =
            Problem("block %d: length %u above %u", block_number,
                    static_cast<unsigned>(check.length), static_cast<unsigned>(kDataAreaSize));
        return check;
    }
    // The form is told by the block's size alone; the sum form compares only the low 16 bits of
    // the sum, stored little-endian.
    if (block.size() == kSumBlockSize) {
        const unsigned expected = BlockDataSum(block, check.length) & 0xFFFFu;
        const unsigned stated =
            static_cast<unsigned>(block[kCheckOffset] | block[kCheckOffset + 1] << 8);
        if (stated != expected) {
            check.problem = Problem("block %d: 16-bit sum 0x%04X, expected 0x%04X", block_number,
                                    stated, expected);
            return check;
        }
    } else {
        const unsigned expected = DataXor(block, check.length);
        const unsigned stated = block[kCheckOffset];
        if (stated != expected) {
            check.problem = Problem("block %d: check byte 0x%02X, expected 0x%02X", block_number,
                                    stated, expected);
            return check;
        }
    }
    check.ok = true;
    return check;
}

std::uint32_t BlockDataSum(std::span<const std::uint8_t> block, std::size_t length) {
    std::uint32_t sum = 0;
    // Stops at the end of the span, so a length beyond the block does not read past it; data bytes
    // 0xFF and 0x02 sum to 0x101.
    for (std::size_t i = 0; i < length && kDataOffset + i < block.size(); ++i) {
        sum += block[kDataOffset + i];
    }
    return sum;
}

// Copies everything before the check position unchanged and writes the XOR byte there, so the sum
// form's check bytes become one XOR byte; block must hold at least kCheckOffset bytes.
void ToFileForm(std::span<const std::uint8_t> block, std::size_t length,
                std::uint8_t (&file_block)[kFileBlockSize]) {
    std::memcpy(file_block, block.data(), kCheckOffset);
    file_block[kCheckOffset] = DataXor(block, length);
}

}  // namespace tideload::sim
