#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tideload {

// A firmware image is a plain run of 263-byte blocks, no file header:
//   0   4    tag "C0DE" (0x43 0x30 0x44 0x45)
//   4   2    length word, little-endian; low 12 bits = data bytes
//   6   256  data area; only the first length bytes count
//   262 1    exclusive-or of the data bytes
// A block of length 0 ends the image and is sent like the others; at least one
// data block comes before it.
inline constexpr int kBlockSize = 263;
inline constexpr int kWideBlockSize = 264;
inline constexpr int kBlockDataOffset = 6;
inline constexpr int kBlockDataCapacity = 256;
inline constexpr int kBlockCheckOffset = 262;
inline constexpr std::uint8_t kBlockTag[4] = {0x43, 0x30, 0x44, 0x45};
static_assert(kBlockDataOffset + kBlockDataCapacity + 1 == kBlockSize);

// The data length that a block's length word claims (may exceed the capacity).
int BlockDataLength(const std::uint8_t* block);
bool HasBlockTag(const std::uint8_t* block);
std::uint8_t BlockCheckByte(const std::uint8_t* block, int length);

// Result of reading a whole image once. status holds the text for the
// status line when valid is false.
struct ImageCheck {
    bool valid = false;
    int blockCount = 0;         // blocks read, the end block included
    std::uint32_t byteSum = 0;  // sum of all data bytes, wrapping at 2^32
    int failedBlock = 0;        // 1-based number of the refused block, 0 when none
    int readError = 0;          // errno of a failed read, 0 when every read succeeded
    char status[80] = {};
};

// Rewinds the file and checks every block up to the end block. With
// `blocks`, every block read (as checked, a short last one zero-padded) is
// appended there.
ImageCheck CheckImage(std::FILE* file, std::vector<std::uint8_t>* blocks = nullptr);

// Turns a 263-byte block, in a buffer of at least 264 bytes, into the 16-bit
// form: offsets 262 and 263 get the sum of the data bytes, low byte first.
// A length word above the capacity is summed over the capacity only.
void PreprocessBlock(std::uint8_t* block);

}  // namespace tideload
