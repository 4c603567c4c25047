#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tideload::sim {

// One block of an image as it travels: tag "C0DE", a little-endian length word
// (low 12 bits), 256 bytes of data area, then either the XOR of the data bytes
// (263 bytes, as in the image file) or their 16-bit sum, low byte first
// (264 bytes, devices with class digit 1).
constexpr std::size_t kFileBlockSize = 263;
constexpr std::size_t kSumBlockSize = 264;
constexpr std::size_t kDataAreaSize = 256;
constexpr std::size_t kDataOffset = 6;
constexpr std::size_t kCheckOffset = kDataOffset + kDataAreaSize;

std::size_t BlockSizeForClass(int class_digit);

struct BlockCheck {
    bool ok = false;
    std::size_t length = 0;  // data bytes; 0 marks the end block
    std::string problem;     // empty when ok
};

// Checks a received block of kFileBlockSize or kSumBlockSize bytes; block_number
// only names the block in the problem text.
BlockCheck CheckBlock(std::span<const std::uint8_t> block, int block_number);

// Unsigned sum of the first length data bytes.
std::uint32_t BlockDataSum(std::span<const std::uint8_t> block, std::size_t length);

// The block as the image file holds it: the first 262 bytes and the XOR check
// byte (recomputed for a 264-byte block).
void ToFileForm(std::span<const std::uint8_t> block, std::size_t length,
                std::uint8_t (&file_block)[kFileBlockSize]);

}  // namespace tideload::sim
