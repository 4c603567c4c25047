#include "engine/image_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tideload {

namespace {

int BoundedLength(const std::uint8_t* block) {
    return std::min(BlockDataLength(block), kBlockDataCapacity);
}

}  // namespace

int BlockDataLength(const std::uint8_t* block) {
    return (block[4] | (block[5] << 8)) & 0x0FFF;
}

bool HasBlockTag(const std::uint8_t* block) {
    return std::memcmp(block, kBlockTag, sizeof kBlockTag) == 0;
}

std::uint8_t BlockCheckByte(const std::uint8_t* block, int length) {
    std::uint8_t check = 0;
    for (int i = 0; i < length; ++i) {
        check = static_cast<std::uint8_t>(check ^ block[kBlockDataOffset + i]);
    }
    return check;
}

ImageCheck CheckImage(std::FILE* file, std::vector<std::uint8_t>* blocks) {
    ImageCheck result;
    std::rewind(file);
    std::uint8_t block[kBlockSize];
    bool endOfFile = false;
    while (!endOfFile) {
        std::memset(block, 0, sizeof block);
        // A short read leaves the rest of the block zero; the block is still checked.
        if (std::fread(block, 1, sizeof block, file) < sizeof block) {
            if (std::ferror(file) != 0) {
                result.readError = errno != 0 ? errno : EIO;
                std::snprintf(result.status, sizeof result.status,
                              "Invalid BIN file! (Unreadable block %d)", result.blockCount + 1);
                return result;
            }
            endOfFile = true;
        }
        ++result.blockCount;
        if (blocks != nullptr) {
            blocks->insert(blocks->end(), block, block + kBlockSize);
        }
        if (!HasBlockTag(block)) {
            result.failedBlock = result.blockCount;
            std::snprintf(result.status, sizeof result.status,
                          "Invalid BIN file! (Incorrect header in block %d)", result.blockCount);
            return result;
        }
        const int length = BlockDataLength(block);
        if (length == 0) {
            // An end block with nothing before it would install an empty part.
            result.valid = result.blockCount > 1;
            if (!result.valid) {
                std::snprintf(result.status, sizeof result.status,
                              "Invalid BIN file! (No code data)");
            }
            return result;
        }
        if (length > kBlockDataCapacity) {
            result.failedBlock = result.blockCount;
            std::snprintf(result.status, sizeof result.status,
                          "Invalid BIN file! (Incorrect data length in block %d)",
                          result.blockCount);
            return result;
        }
        if (BlockCheckByte(block, length) != block[kBlockCheckOffset]) {
            result.failedBlock = result.blockCount;
            std::snprintf(result.status, sizeof result.status,
                          "Invalid BIN file! (Incorrect check sum in block %d)", result.blockCount);
            return result;
        }
        for (int i = 0; i < length; ++i) {
            result.byteSum += block[kBlockDataOffset + i];
        }
    }
    std::snprintf(result.status, sizeof result.status, "Invalid BIN file! (Incomplete code data)");
    return result;
}

void PreprocessBlock(std::uint8_t* block) {
    const int length = BoundedLength(block);
    std::uint16_t sum = 0;
    for (int i = 0; i < length; ++i) {
        sum = static_cast<std::uint16_t>(sum + block[kBlockDataOffset + i]);
    }
    block[kBlockCheckOffset] = static_cast<std::uint8_t>(sum & 0xFF);
    block[kBlockCheckOffset + 1] = static_cast<std::uint8_t>(sum >> 8);
}

}  // namespace tideload
