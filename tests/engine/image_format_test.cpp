#include "engine/image_format.h"

#include <cctype>
#include <cstdint>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image_builder.h"
#include "engine/unique_file.h"
#include "support/temp_folder.h"

namespace tideload {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Firmware(std::size_t size) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
    return bytes;
}

ImageCheck CheckBytes(const Bytes& image) {
    test::TempFolder folder;
    folder.WriteBytes("image.SBIN", image);
    UniqueFile file(std::fopen((folder.Path() / "image.SBIN").string().c_str(), "rb"));
    EXPECT_TRUE(file.IsOpen());
    return CheckImage(file.get());
}

std::uint32_t Sum(const Bytes& bytes) {
    return std::accumulate(bytes.begin(), bytes.end(), std::uint32_t{0});
}

struct Case {
    const char* legend;
    std::function<Bytes()> image;
    bool valid;
    int blockCount;
    const char* status;
};

const Case kCases[] = {
    {"two data blocks and the end block", [] { return BuildImage(Firmware(300)); }, true, 3, ""},
    {"end block alone: nothing to install", [] { return BuildImage(Bytes{}); }, false, 1,
     "Invalid BIN file! (No code data)"},
    {"empty file", [] { return Bytes{}; }, false, 1,
     "Invalid BIN file! (Incorrect header in block 1)"},
    {"no end block: the zero block after it has no tag",
     [] {
         Bytes image = BuildImage(Firmware(256));
         image.resize(kBlockSize);
         return image;
     },
     false, 2, "Invalid BIN file! (Incorrect header in block 2)"},
    {"corrupted check byte in block 2",
     [] {
         Bytes image = BuildImage(Firmware(600));
         image[kBlockSize + kBlockCheckOffset] ^= 0x5A;
         return image;
     },
     false, 2, "Invalid BIN file! (Incorrect check sum in block 2)"},
    {"wrong tag in block 3",
     [] {
         Bytes image = BuildImage(Firmware(600));
         image[2 * kBlockSize + 1] = 'O';
         return image;
     },
     false, 3, "Invalid BIN file! (Incorrect header in block 3)"},
    {"file cut inside a block whose zeroed rest still checks",
     [] {
         Bytes image = BuildImage(Bytes(300, 0));
         image.resize(kBlockSize + kBlockDataOffset + 10);
         return image;
     },
     false, 2, "Invalid BIN file! (Incomplete code data)"},
    {"length word above the block's capacity",
     [] {
         Bytes image = BuildImage(Firmware(20));
         image[4] = 0x01;
         image[5] = 0x01;  // 257
         return image;
     },
     false, 1, "Invalid BIN file! (Incorrect data length in block 1)"},
    {"high four bits of the length word are not used",
     [] {
         Bytes image = BuildImage(Firmware(20));
         image[5] |= 0xF0;
         return image;
     },
     true, 2, ""},
    {"bytes after the end block are neither checked nor counted",
     [] {
         Bytes image = BuildImage(Firmware(20));
         image.insert(image.end(), 100, 0xEE);
         return image;
     },
     true, 2, ""},
};

class CheckImageCases : public ::testing::TestWithParam<Case> {};

TEST_P(CheckImageCases, GivesCountAndStatus) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.legend);
    const ImageCheck check = CheckBytes(c.image());
    EXPECT_EQ(check.valid, c.valid);
    EXPECT_EQ(check.blockCount, c.blockCount);
    EXPECT_STREQ(check.status, c.status);
}

// Test names made from the legends, so that a failing case names itself.
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name;
    for (const char* c = param.param.legend; *c != '\0'; ++c) {
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) != 0 ? *c : '_');
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Images, CheckImageCases, ::testing::ValuesIn(kCases), CaseName);

TEST(CheckImage, SumsTheDataBytesOfEveryBlock) {
    const Bytes firmware = SyntheticFirmware(1000, 7);
    const ImageCheck check = CheckBytes(BuildImage(firmware, 100));
    ASSERT_TRUE(check.valid);
    EXPECT_EQ(check.blockCount, 11);
    EXPECT_EQ(check.byteSum, Sum(firmware));
}

TEST(CheckImage, IgnoresBytesBeyondTheLength) {
    Bytes image = BuildImage(Bytes{0x01, 0x02, 0x04});
    image[kBlockDataOffset + 3] = 0x77;
    image[kBlockDataOffset + 255] = 0x99;
    const ImageCheck check = CheckBytes(image);
    EXPECT_TRUE(check.valid);
    EXPECT_EQ(check.byteSum, 7u);
}

TEST(BlockCheckByte, IsTheExclusiveOrOfTheData) {
    const Bytes image = BuildImage(Bytes{0x01, 0x02, 0x04});
    EXPECT_EQ(image[kBlockCheckOffset], 0x07);
    EXPECT_EQ(BlockCheckByte(image.data(), 3), 0x07);
    EXPECT_EQ(BlockCheckByte(image.data(), 0), 0x00);
}

TEST(PreprocessBlock, WritesTheSixteenBitSumLowByteFirst) {
    struct Sixteen {
        const char* legend;
        Bytes data;
        std::uint8_t low;
        std::uint8_t high;
    };
    const Sixteen cases[] = {
        {"three small bytes", {0x01, 0x02, 0x04}, 0x07, 0x00},
        {"carry into the high byte", Bytes(256, 0xFF), 0x00, 0xFF},
        {"end block", {}, 0x00, 0x00},
    };
    for (const auto& c : cases) {
        const Bytes image = BuildImage(c.data);
        std::uint8_t block[kWideBlockSize] = {};
        std::copy(image.begin(), image.begin() + kBlockSize, block);
        if (c.data.size() < 256) {
            block[kBlockDataOffset + 255] = 0x55;  // beyond the length: not summed
        }
        std::uint8_t before[kBlockCheckOffset];
        std::copy(block, block + kBlockCheckOffset, before);
        PreprocessBlock(block);
        EXPECT_EQ(block[kBlockCheckOffset], c.low) << c.legend;
        EXPECT_EQ(block[kBlockCheckOffset + 1], c.high) << c.legend;
        EXPECT_TRUE(std::equal(before, before + kBlockCheckOffset, block)) << c.legend;
    }
}

TEST(PreprocessBlock, SumsNoFurtherThanTheBlockForAnOverlongLength) {
    std::uint8_t block[kWideBlockSize] = {};
    std::copy(kBlockTag, kBlockTag + 4, block);
    block[4] = 0xFF;
    block[5] = 0x0F;  // claims 4095 bytes
    std::fill(block + kBlockDataOffset, block + kBlockDataOffset + kBlockDataCapacity,
              std::uint8_t{1});
    PreprocessBlock(block);
    EXPECT_EQ(block[kBlockCheckOffset] | (block[kBlockCheckOffset + 1] << 8), 256);
}

}  // namespace
}  // namespace tideload
