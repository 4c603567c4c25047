#include "engine/firmware_catalogue.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/firmware_folder.h"

namespace tideload {
namespace {

DeviceRecord WithLanguage(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    DeviceRecord record;
    record.classA = 0;
    record.language[0] = a;
    record.language[1] = b;
    record.language[2] = c;
    record.language[3] = d;
    return record;
}

TEST(ChooseImageFiles, LanguageDigitsChooseTheApplication) {
    struct Case {
        const char* legend;
        DeviceRecord record;
        std::uint8_t edition;
        const char* kernel;
        const char* application;
    };
    const Case cases[] = {
        {"1,2,3,5", WithLanguage(1, 2, 3, 5), 0, "Bin\\App_700.SBIN", "Bin\\App_702.SBIN"},
        {"1,2,3,6", WithLanguage(1, 2, 3, 6), 0, "Bin\\App_700.SBIN", "Bin\\App_703.SBIN"},
        {"1,2,3,7", WithLanguage(1, 2, 3, 7), 0, "Bin\\App_700.SBIN", "Bin\\App_704.SBIN"},
        {"1,2,3,4", WithLanguage(1, 2, 3, 4), 0, "Bin\\App_700.SBIN", "Bin\\App_701.SBIN"},
        {"no language line", WithLanguage(0, 0, 0, 0), 0, "Bin\\App_700.SBIN", "Bin\\App_701.SBIN"},
        {"bootloader edition ignores 1,2,3,7", WithLanguage(1, 2, 3, 7), 1, "Bin\\App_700_0.SBIN",
         "Bin\\App_701_0.SBIN"},
    };
    for (auto c : cases) {
        EXPECT_EQ(ChooseImageFiles(c.record, c.edition), 700) << c.legend;
        EXPECT_STREQ(c.record.kernelImage, c.kernel) << c.legend;
        EXPECT_STREQ(c.record.applicationImage, c.application) << c.legend;
        EXPECT_EQ(c.record.imagesChosen, 1) << c.legend;
    }
}

TEST(ChooseImageFiles, RefusesADeviceWithoutClass) {
    DeviceRecord record = WithLanguage(1, 2, 3, 5);
    record.classA = -1;
    std::strcpy(record.kernelImage, "Bin\\App_700.SBIN");
    EXPECT_EQ(ChooseImageFiles(record, 0), -1);
    EXPECT_STREQ(record.kernelImage, "");
    EXPECT_EQ(record.imagesChosen, 0);
}

TEST(ImagePath, TurnsBackslashesIntoSlashesBelowTheFolder) {
    EXPECT_EQ(ImagePath("/opt/tide/", "Bin\\App_700.SBIN"), "/opt/tide/Bin/App_700.SBIN");
    EXPECT_EQ(ImagePath("", "Bin\\Firmware.csv"), "Bin/Firmware.csv");
}

TEST(CatalogueVersionField, TakesTheFirstNonEmptyFieldAfterTheName) {
    struct Case {
        const char* legend;
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"plain row", "Bin\\App_702.SBIN,V2.4.1\n", "V2.4.1"},
        {"empty fields skipped", "Bin\\App_702.SBIN,,V2.4.1,x\n", "V2.4.1"},
        {"windows line end", "Bin\\App_702.SBIN,V2.4.1\r\n", "V2.4.1"},
        {"no comma", "Bin\\App_702.SBIN\n", ""},
        {"only empty fields", "Bin\\App_702.SBIN,,,\n", ""},
        {"last line without line end", "Bin\\App_702.SBIN,V9", "V9"},
    };
    for (const auto& c : cases) {
        char version[80] = "untouched";
        CatalogueVersionField(c.line, version);
        EXPECT_STREQ(version, c.expected) << c.legend;
    }
}

class LookupTest : public ::testing::Test {
  protected:
    test::FirmwareFolder program;
};

TEST_F(LookupTest, FirstMatchingRowWins) {
    program.InstallCatalogue(
        "Name,Version\n"
        "Bin\\App_702.SBIN.bak,OLD\n"
        "Bin\\App_702.SBIN,V2.4.1\n");
    char version[80] = {};
    EXPECT_TRUE(LookupFirmwareVersion(version, "Bin\\App_702.SBIN", program.Folder()));
    EXPECT_STREQ(version, "OLD");
}

TEST_F(LookupTest, MissingRowLeavesTheBufferAsItWas) {
    program.InstallCatalogue("Bin\\App_701.SBIN,V1\n");
    char version[80] = "before";
    EXPECT_TRUE(LookupFirmwareVersion(version, "Bin\\App_704.SBIN", program.Folder()));
    EXPECT_STREQ(version, "before");
}

TEST_F(LookupTest, NoCatalogueAnywhereFails) {
    test::TempFolder elsewhere;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    char version[80] = "before";
    const bool found = LookupFirmwareVersion(version, "Bin\\App_702.SBIN", program.Folder());
    std::filesystem::current_path(previous);
    EXPECT_FALSE(found);
    EXPECT_STREQ(version, "before");
}

TEST_F(LookupTest, FindsTheCatalogueBesideTheImagesFromAnotherDirectory) {
    program.InstallCatalogue("Bin\\App_702.SBIN,V2.4.1\n");
    test::FirmwareFolder elsewhere;
    elsewhere.InstallCatalogue("Bin\\App_702.SBIN,FROM-CWD\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    char version[80] = {};
    const bool found = LookupFirmwareVersion(version, "Bin\\App_702.SBIN", program.Folder());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(found);
    EXPECT_STREQ(version, "V2.4.1");
}

TEST_F(LookupTest, FallsBackToTheCurrentDirectory) {
    test::FirmwareFolder elsewhere;
    elsewhere.InstallCatalogue("Bin\\App_702.SBIN,FROM-CWD\n");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    char version[80] = {};
    const bool found = LookupFirmwareVersion(version, "Bin\\App_702.SBIN", program.Folder());
    std::filesystem::current_path(previous);
    EXPECT_TRUE(found);
    EXPECT_STREQ(version, "FROM-CWD");
}

TEST_F(LookupTest, LongVersionIsCutToTheBuffer) {
    program.InstallCatalogue("Bin\\App_702.SBIN," + std::string(90, 'v') + "\n");
    char version[80] = {};
    EXPECT_TRUE(LookupFirmwareVersion(version, "Bin\\App_702.SBIN", program.Folder()));
    EXPECT_EQ(std::strlen(version), 79u);
}

}  // namespace
}  // namespace tideload
