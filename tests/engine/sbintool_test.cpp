#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/image_builder.h"
#include "engine/image_format.h"
#include "support/temp_folder.h"

namespace tideload {
namespace {

struct ToolRun {
    int status;
    std::string output;
};

class SbintoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(tool_)) {
            GTEST_SKIP() << "sbintool not built at " << tool_;
        }
    }

    ToolRun Sbintool(const std::string& arguments) const {
        const std::string command =
            "cd '" + folder.Path().string() + "' && '" + tool_ + "' " + arguments + " 2>&1";
        ToolRun run{-1, {}};
        std::FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "popen " << command;
            return run;
        }
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            run.output += buffer;
        }
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    test::TempFolder folder;

  private:
    std::string tool_ = std::string(TIDELOAD_BINARY_DIR) + "/tools/sbintool/sbintool";
};

TEST_F(SbintoolTest, BuildsAnImageThatChecksAndDescribesItself) {
    const std::vector<std::uint8_t> firmware = SyntheticFirmware(1000, 4);
    folder.WriteBytes("firmware.bin", firmware);
    const ToolRun build = Sbintool("build firmware.bin -o App_700.SBIN");
    ASSERT_EQ(build.status, 0) << build.output;

    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(ReadWholeFile((folder.Path() / "App_700.SBIN").string(), image, error)) << error;
    EXPECT_TRUE(image == BuildImage(firmware));

    std::uint32_t sum = 0;
    for (auto byte : firmware) {
        sum += byte;
    }
    char sumText[9];
    std::snprintf(sumText, sizeof sumText, "%08X", static_cast<unsigned>(sum));
    const ToolRun info = Sbintool("info App_700.SBIN");
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.output, "blocks: 5\nbyte sum: " + std::string(sumText) +
                               "\n16-bit form: available (264-byte blocks)\n");

    const ToolRun check = Sbintool("check App_700.SBIN");
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.output, "App_700.SBIN: OK, 5 blocks, byte sum " + std::string(sumText) + "\n");
}

TEST_F(SbintoolTest, CheckGivesTheUpgradesMessage) {
    std::vector<std::uint8_t> image = BuildImage(SyntheticFirmware(600, 5));
    image[kBlockSize + kBlockCheckOffset] ^= 0x01;
    folder.WriteBytes("bad.SBIN", image);
    const ToolRun check = Sbintool("check bad.SBIN");
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.output, "bad.SBIN: Invalid BIN file! (Incorrect check sum in block 2)\n");
}

TEST_F(SbintoolTest, SyntheticBuildUsesTheBlockSize) {
    const ToolRun build = Sbintool("build --synthetic 100 --seed 9 --data-per-block 10 -o s.SBIN");
    ASSERT_EQ(build.status, 0) << build.output;
    std::vector<std::uint8_t> image;
    std::string error;
    ASSERT_TRUE(ReadWholeFile((folder.Path() / "s.SBIN").string(), image, error)) << error;
    EXPECT_TRUE(image == BuildImage(SyntheticFirmware(100, 9), 10));
    EXPECT_EQ(Sbintool("build -o none.SBIN").status, 2) << "neither a file nor --synthetic";
}

TEST_F(SbintoolTest, BuildRefusesEmptyFirmware) {
    folder.Write("empty.bin", "");
    const ToolRun fromFile = Sbintool("build empty.bin -o empty.SBIN");
    EXPECT_EQ(fromFile.status, 1);
    EXPECT_EQ(fromFile.output, "sbintool: empty.bin: no firmware bytes to build an image from\n");
    const ToolRun synthetic = Sbintool("build --synthetic 0 -o zero.SBIN");
    EXPECT_EQ(synthetic.status, 2) << "a bad value is a usage error";
    EXPECT_EQ(synthetic.output,
              "sbintool: --synthetic 0: no firmware bytes to build an image from\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "empty.SBIN"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "zero.SBIN"));
}

TEST_F(SbintoolTest, CatalogueWritesOneRowPerImage) {
    ASSERT_EQ(Sbintool("catalogue -o Firmware.csv 'Bin\\App_700.SBIN=K1.0' Bin/App_703.SBIN=V2.4.1")
                  .status,
              0);
    ASSERT_EQ(Sbintool("catalogue --append -o Firmware.csv App_704.SBIN=V3").status, 0);
    std::vector<std::uint8_t> text;
    std::string error;
    ASSERT_TRUE(ReadWholeFile((folder.Path() / "Firmware.csv").string(), text, error)) << error;
    EXPECT_EQ(std::string(text.begin(), text.end()),
              "Bin\\App_700.SBIN,K1.0\nBin\\App_703.SBIN,V2.4.1\nBin\\App_704.SBIN,V3\n");
    EXPECT_EQ(Sbintool("catalogue -o Firmware.csv NoVersion").status, 2);
}

TEST_F(SbintoolTest, BuildNamesAFirmwareFileItCannotOpen) {
    const ToolRun run = Sbintool("build missing.bin -o missing.SBIN");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "sbintool: open missing.bin: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing.SBIN"));
}

}  // namespace
}  // namespace tideload
