#include "engine/image_builder.h"

#include <numeric>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image_format.h"
#include "support/temp_folder.h"

namespace tideload {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BuildImage, CutsFirmwareIntoFullBlocksAndAnEndBlock) {
    struct Case {
        const char* legend;
        std::size_t size;
        int dataPerBlock;
        std::vector<int> lengths;
    };
    const Case cases[] = {
        {"no firmware", 0, 256, {0}},
        {"exactly one block", 256, 256, {256, 0}},
        {"a partial last block", 600, 256, {256, 256, 88, 0}},
        {"smaller blocks", 10, 4, {4, 4, 2, 0}},
        {"block size above the capacity is held to 256", 300, 1000, {256, 44, 0}},
    };
    for (const auto& c : cases) {
        Bytes firmware(c.size);
        std::iota(firmware.begin(), firmware.end(), std::uint8_t{0});
        const Bytes image = BuildImage(firmware, c.dataPerBlock);
        ASSERT_EQ(image.size(), c.lengths.size() * kBlockSize) << c.legend;
        Bytes data;
        for (std::size_t i = 0; i < c.lengths.size(); ++i) {
            const std::uint8_t* block = image.data() + i * kBlockSize;
            EXPECT_TRUE(HasBlockTag(block)) << c.legend;
            EXPECT_EQ(BlockDataLength(block), c.lengths[i]) << c.legend << " block " << i + 1;
            EXPECT_EQ(block[kBlockCheckOffset], BlockCheckByte(block, c.lengths[i])) << c.legend;
            data.insert(data.end(), block + kBlockDataOffset,
                        block + kBlockDataOffset + c.lengths[i]);
        }
        EXPECT_TRUE(data == firmware) << c.legend;
    }
}

TEST(SyntheticFirmware, IsReproducibleAndDependsOnTheSeed) {
    EXPECT_EQ(SyntheticFirmware(64, 1), SyntheticFirmware(64, 1));
    EXPECT_NE(SyntheticFirmware(64, 1), SyntheticFirmware(64, 2));
    EXPECT_EQ(SyntheticFirmware(5, 9).size(), 5u);
}

TEST(CatalogueName, GivesTheCatalogueForm) {
    EXPECT_EQ(CatalogueName("Bin\\App_702.SBIN"), "Bin\\App_702.SBIN");
    EXPECT_EQ(CatalogueName("Bin/App_702.SBIN"), "Bin\\App_702.SBIN");
    EXPECT_EQ(CatalogueName("App_702.SBIN"), "Bin\\App_702.SBIN");
    EXPECT_EQ(CatalogueRow("Bin\\App_702.SBIN", "V2.4.1"), "Bin\\App_702.SBIN,V2.4.1\n");
}

TEST(WholeFile, ErrorsNameTheOperationAndPath) {
    test::TempFolder folder;
    Bytes bytes;
    std::string error;
    const std::string missing = (folder.Path() / "missing.bin").string();
    EXPECT_FALSE(ReadWholeFile(missing, bytes, error));
    EXPECT_EQ(error, "open " + missing + ": No such file or directory");
    const std::string inMissingFolder = (folder.Path() / "no" / "file.bin").string();
    EXPECT_FALSE(WriteWholeFile(inMissingFolder, Bytes{1}, error));
    EXPECT_EQ(error.rfind("open " + inMissingFolder, 0), 0u);

    const std::string path = (folder.Path() / "round.bin").string();
    const Bytes written = SyntheticFirmware(10000, 3);
    ASSERT_TRUE(WriteWholeFile(path, written, error)) << error;
    ASSERT_TRUE(ReadWholeFile(path, bytes, error)) << error;
    EXPECT_TRUE(bytes == written);
}

}  // namespace
}  // namespace tideload
