/*
 * Tests the checks on firmware blocks built by hand. A block carries a tag at bytes 0 to 3, a
 * little-endian length at bytes 4 and 5 whose high four bits are ignored, up to 256 data bytes
 * from byte 6 and an XOR check byte at 262; the 264-byte sum form ends in a little-endian 16-bit
 * sum at 262 and 263. CheckBlock accepts either form, reports the length, and on failure gives a
 * message naming the block number it was passed; ToFileForm rebuilds the 263-byte block from the
 * sum form.
 */
#include "tidesim/firmware_block.h"

#include <gtest/gtest.h>

#include <vector>

#include "sim_test_support.h"

namespace tideload::sim {
namespace {

// The block of length 3 with data 0x01, 0x02, 0x04: XOR 0x07, sum 0x0007.
std::vector<std::uint8_t> SmallBlock() {
    std::vector<std::uint8_t> block(kFileBlockSize, 0);
    block[0] = 'C';
    block[1] = '0';
    block[2] = 'D';
    block[3] = 'E';
    block[4] = 3;
    block[6] = 0x01;
    block[7] = 0x02;
    block[8] = 0x04;
    block[262] = 0x07;
    return block;
}

TEST(FirmwareBlockTest, BlockSizeFollowsTheClassDigit) {
    // Only class 1 gives the 264-byte size; classes 0 and 2 give 263.
    EXPECT_EQ(BlockSizeForClass(0), 263u);
    EXPECT_EQ(BlockSizeForClass(1), 264u);
    EXPECT_EQ(BlockSizeForClass(2), 263u);
}

TEST(FirmwareBlockTest, AcceptsGoodBlocksInBothForms) {
    const auto block = SmallBlock();
    BlockCheck check = CheckBlock(block, 1);
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(check.length, 3u);
    const auto sum_form = testing::SumForm(block);
    // The sum 0x0007 sits low byte first at 262 and 263.
    EXPECT_EQ(sum_form[262], 0x07);
    EXPECT_EQ(sum_form[263], 0x00);
    check = CheckBlock(sum_form, 1);
    EXPECT_TRUE(check.ok) << check.problem;
}

TEST(FirmwareBlockTest, IgnoresTheDataAreaBeyondTheLengthAndTheUnusedLengthBits) {
    auto block = SmallBlock();
    // Byte 100 lies past the three data bytes, so neither the check nor the data sum of 1 + 2 + 4
    // = 7 sees it.
    block[100] = 0xAA;
    block[5] = 0xF0;  // high four bits of the length word
    const BlockCheck check = CheckBlock(block, 1);
    EXPECT_TRUE(check.ok) << check.problem;
    EXPECT_EQ(check.length, 3u);
    EXPECT_EQ(BlockDataSum(block, check.length), 7u);
}

TEST(FirmwareBlockTest, NamesWhatIsWrongWithADamagedBlock) {
    struct Case {
        const char* legend;
        std::size_t offset;
        std::uint8_t value;
        bool sum_form;
        const char* problem;
    };
    // Byte 5 at 0x01 makes the length 0x103, 259; byte 263 of the sum form at 0x12 makes the sum
    // 0x1207. The tag is shown as the hex of its four bytes.
    const Case cases[] = {
        {"tag", 3, 'F', false, "block 5: tag 43304446, expected 43304445 (C0DE)"},
        {"length", 5, 0x01, false, "block 5: length 259 above 256"},
        {"check byte", 262, 0x3A, false, "block 5: check byte 0x3A, expected 0x07"},
        {"16-bit sum", 263, 0x12, true, "block 5: 16-bit sum 0x1207, expected 0x0007"},
    };
    for (const Case& c : cases) {
        auto block = c.sum_form ? testing::SumForm(SmallBlock()) : SmallBlock();
        block[c.offset] = c.value;
        const BlockCheck check = CheckBlock(block, 5);
        EXPECT_FALSE(check.ok) << c.legend;
        EXPECT_EQ(check.problem, c.problem) << c.legend;
    }
    // A short block is refused on its size alone, measured against the 263-byte form.
    const std::vector<std::uint8_t> short_block(100, 0);
    EXPECT_EQ(CheckBlock(short_block, 2).problem, "block 2: 100 bytes, expected 263");
}

TEST(FirmwareBlockTest, FileFormOfA264ByteBlockIsTheOriginalBlock) {
    const auto image = testing::TestImage(300, 21);
    // Each block of the image goes to the sum form and back and must come out byte for byte as it
    // began.
    for (std::size_t b = 0; b < testing::BlockCount(image); ++b) {
        const auto original = testing::Block(image, b);
        const auto sum_form = testing::SumForm(original);
        // Block numbers given to CheckBlock start at 1 while b starts at 0.
        const BlockCheck check = CheckBlock(sum_form, static_cast<int>(b + 1));
        ASSERT_TRUE(check.ok) << check.problem;
        std::uint8_t file_block[kFileBlockSize];
        ToFileForm(sum_form, check.length, file_block);
        EXPECT_TRUE(std::equal(original.begin(), original.end(), file_block)) << "block " << b;
    }
}

}  // namespace
}  // namespace tideload::sim
