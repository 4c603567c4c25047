#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/image_format.h"

namespace tideload {

// A firmware image read once from its file. The blocks that were checked are
// the blocks that are sent and summed, whatever happens to the file later.
struct FirmwareImage {
    std::string path;
    std::vector<std::uint8_t> blocks;  // kBlockSize bytes a block, the end block included
    ImageCheck check;

    int BlockCount() const { return static_cast<int>(blocks.size() / kBlockSize); }
    // Block `number`, counted from 1.
    const std::uint8_t* Block(int number) const {
        return blocks.data() + static_cast<std::size_t>(number - 1) * kBlockSize;
    }
};

enum class ImageLoad {
    Loaded,
    Unreadable,  // the file cannot be opened or read: `reason` says why
    Invalid      // the file was read and refused: check.status says why
};

// Reads and checks the image at `path` into `image`.
ImageLoad LoadFirmwareImage(const std::string& path, FirmwareImage& image, std::string& reason);

}  // namespace tideload
