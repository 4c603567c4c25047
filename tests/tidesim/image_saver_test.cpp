#include "tidesim/image_saver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/temp_folder.h"

namespace tideload::sim {
namespace {

class ImageSaverTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(folder_.empty()); }

    std::vector<std::uint8_t> Read(const std::string& name) {
        std::ifstream file(folder_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    const test::TempFolder saved_{"tidesim-save-"};
    const std::string folder_ = saved_.Path().string();
};

TEST_F(ImageSaverTest, SavesEachPartUnderItsNameByteForByte) {
    const std::vector<std::uint8_t> kernel = {0x43, 0x30, 0x44, 0x45, 0x00, 0x0A, 0xFF};
    const std::vector<std::uint8_t> application = {0x01, 0x02};
    std::string error;
    ASSERT_TRUE(SaveImage(folder_, 1, kernel, error)) << error;
    ASSERT_TRUE(SaveImage(folder_, 2, application, error)) << error;
    ASSERT_TRUE(SaveImage(folder_, 0, application, error)) << error;
    EXPECT_EQ(Read("kernel.sbin"), kernel);
    EXPECT_EQ(Read("application.sbin"), application);
    EXPECT_EQ(Read("image.sbin"), application);

    ASSERT_TRUE(SaveImage(folder_, 1, application, error)) << error;
    EXPECT_EQ(Read("kernel.sbin"), application) << "a second kernel replaces the first";
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/kernel.sbin.part"));
}

TEST_F(ImageSaverTest, NamesTheFileThatCouldNotBeWritten) {
    std::string error;
    EXPECT_FALSE(SaveImage(folder_ + "/missing", 2, std::vector<std::uint8_t>{1}, error));
    EXPECT_EQ(error,
              "open " + folder_ + "/missing/application.sbin.part: No such file or directory");
}

}  // namespace
}  // namespace tideload::sim
