#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image_builder.h"
#include "engine/image_format.h"

namespace tideload::test {

// A fresh folder below the system's temporary folder, removed with its contents.
class TempFolder {
  public:
    TempFolder() {
        // A random name that nobody holds yet; create_directory refuses one
        // that exists, so two tests never share a folder.
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto candidate = base / ("tideload-engine-" + std::to_string(random()));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error)) {
                path_ = candidate;
                return;
            }
        }
        ADD_FAILURE() << "no new folder below " << base;
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder with a trailing separator, as ProgramFolder holds it.
    std::string Folder() const { return path_.string() + "/"; }

    void Write(const std::string& relative, std::string_view text) const {
        WriteBytes(relative, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void WriteBytes(const std::string& relative, const std::vector<std::uint8_t>& bytes) const {
        const auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::string error;
        ASSERT_TRUE(WriteWholeFile(file.string(), bytes, error)) << error;
    }

  private:
    std::filesystem::path path_;
};

// "$" + body + "*" + check sum + CR LF.
inline std::string Sentence(std::string_view body, char start = '$') {
    unsigned sum = 0;
    for (char c : body) {
        sum ^= static_cast<unsigned char>(c);
    }
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return std::string(1, start) + std::string(body) + tail;
}

inline std::string DeviceDbg(int code, int value) {
    return Sentence("PQXN,R,DBG," + std::to_string(code) + "," + std::to_string(value) + ",,,,,,");
}

// A raw block as the engine sent it, and the image it came from reassembled.
struct ReceivedImage {
    std::vector<std::uint8_t> firmware;
    int blocks = 0;
    bool endBlockSeen = false;
};

// Reassembles the firmware from every block in sent[first, last), checking
// each block's trailer against its data: the check byte for 263-byte blocks,
// the 16-bit sum for 264-byte blocks.
inline ReceivedImage Reassemble(const std::vector<std::vector<std::uint8_t>>& sent,
                                std::size_t first, std::size_t last, std::size_t expectedSize) {
    ReceivedImage image;
    for (std::size_t i = first; i < last; ++i) {
        const auto& bytes = sent[i];
        if (bytes.empty() || bytes[0] == '$') {
            continue;
        }
        EXPECT_EQ(bytes.size(), expectedSize) << "transmission " << i;
        if (bytes.size() < static_cast<std::size_t>(kBlockSize)) {
            continue;
        }
        EXPECT_TRUE(HasBlockTag(bytes.data())) << "block " << image.blocks + 1;
        EXPECT_FALSE(image.endBlockSeen) << "block sent after the end block";
        ++image.blocks;
        const int length = BlockDataLength(bytes.data());
        if (length == 0) {
            image.endBlockSeen = true;
        }
        unsigned sum = 0;
        for (int k = 0; k < length; ++k) {
            sum += bytes[static_cast<std::size_t>(kBlockDataOffset + k)];
        }
        if (bytes.size() == static_cast<std::size_t>(kWideBlockSize)) {
            EXPECT_EQ(bytes[kBlockCheckOffset] | (bytes[kBlockCheckOffset + 1] << 8),
                      static_cast<int>(sum & 0xFFFF))
                << "16-bit sum of block " << image.blocks;
        } else {
            EXPECT_EQ(bytes[kBlockCheckOffset], BlockCheckByte(bytes.data(), length))
                << "check byte of block " << image.blocks;
        }
        image.firmware.insert(image.firmware.end(), bytes.begin() + kBlockDataOffset,
                              bytes.begin() + kBlockDataOffset + length);
    }
    return image;
}

// Every raw (non-sentence) transmission in sent[first, last), run together.
inline std::vector<std::uint8_t> RawBytes(const std::vector<std::vector<std::uint8_t>>& sent,
                                          std::size_t first, std::size_t last) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = first; i < last; ++i) {
        if (!sent[i].empty() && sent[i][0] != '$') {
            bytes.insert(bytes.end(), sent[i].begin(), sent[i].end());
        }
    }
    return bytes;
}

}  // namespace tideload::test
