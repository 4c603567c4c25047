#include "engine/image_builder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/image_format.h"
#include "engine/open_file.h"

namespace tideload {

namespace {

void AppendBlock(std::vector<std::uint8_t>& image, std::span<const std::uint8_t> data) {
    std::uint8_t block[kBlockSize] = {};
    std::memcpy(block, kBlockTag, sizeof kBlockTag);
    const auto length = static_cast<int>(data.size());
    block[4] = static_cast<std::uint8_t>(length & 0xFF);
    block[5] = static_cast<std::uint8_t>(length >> 8);
    std::copy(data.begin(), data.end(), block + kBlockDataOffset);
    block[kBlockCheckOffset] = BlockCheckByte(block, length);
    image.insert(image.end(), block, block + kBlockSize);
}

std::string Describe(const char* operation, const std::string& path) {
    return std::string(operation) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::vector<std::uint8_t> BuildImage(std::span<const std::uint8_t> firmware, int dataPerBlock) {
    const auto chunk = static_cast<std::size_t>(std::clamp(dataPerBlock, 1, kBlockDataCapacity));
    std::vector<std::uint8_t> image;
    image.reserve((firmware.size() / chunk + 2) * kBlockSize);
    for (std::size_t offset = 0; offset < firmware.size(); offset += chunk) {
        AppendBlock(image, firmware.subspan(offset, std::min(chunk, firmware.size() - offset)));
    }
    AppendBlock(image, {});
    return image;
}

std::vector<std::uint8_t> SyntheticFirmware(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> bytes(size);
    std::uint32_t state = seed == 0 ? 0x2545F491u : seed;
    for (auto& byte : bytes) {
        // xorshift32: cheap, reproducible, and varied enough to exercise the sums.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return bytes;
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    UniqueFile file = OpenFile(path, "rb");
    if (!file.IsOpen()) {
        error = Describe("open", path);
        return false;
    }
    bytes.clear();
    std::uint8_t buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    if (std::ferror(file.get()) != 0) {
        error = Describe("read", path);
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes,
                    std::string& error) {
    UniqueFile file = OpenFile(path, "wb");
    if (!file.IsOpen()) {
        error = Describe("open", path);
        return false;
    }
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        error = Describe("write", path);
        return false;
    }
    if (std::fclose(file.Release()) != 0) {
        error = Describe("close", path);
        return false;
    }
    return true;
}

std::string CatalogueName(std::string_view name) {
    std::string result;
    for (char c : name) {
        result.push_back(c == '/' ? '\\' : c);
    }
    if (result.rfind("Bin\\", 0) != 0) {
        result.insert(0, "Bin\\");
    }
    return result;
}

std::string CatalogueRow(std::string_view imageName, std::string_view version) {
    std::string row;
    row.reserve(imageName.size() + version.size() + 2);
    row.append(imageName).append(",").append(version).append("\n");
    return row;
}

}  // namespace tideload
