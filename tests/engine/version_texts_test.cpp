#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tideload {
namespace {

class VersionTextsTest : public test::EngineFixture {
  protected:
    void InstallImages() {
        program.InstallImage("App_700.SBIN", std::vector<std::uint8_t>(10, 1));
        program.InstallImage("App_703.SBIN", std::vector<std::uint8_t>(10, 2));
    }
};

TEST_F(VersionTextsTest, VersionPageShowsDeviceAndCatalogueVersions) {
    InstallImages();
    program.InstallCatalogue("Bin\\App_700.SBIN,K-2.0\r\nBin\\App_703.SBIN,,V2.4.1,2017\r\n");
    PrepareKernel();
    EXPECT_STREQ(state.ImageName, "Bin\\App_703.SBIN");
    EXPECT_STREQ(state.CurrentVersion, "V1.0");
    EXPECT_STREQ(state.NewVersion, "V2.4.1");
    EXPECT_EQ(host.serialNumber, "AB123");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(VersionTextsTest, ImageWithoutCatalogueRowShowsAnEmptyVersion) {
    InstallImages();
    program.InstallCatalogue("Bin\\App_701.SBIN,V1\n");
    PrepareKernel();
    EXPECT_STREQ(state.NewVersion, "");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(VersionTextsTest, CatalogueBesideTheImagesIsFoundFromAnotherDirectory) {
    InstallImages();
    program.InstallCatalogue(test::kCatalogueRows);
    test::TempFolder elsewhere;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.Path());
    AcceptDevice();
    Feed(test::Framed("GPTXT,01,01,02,x"));
    std::filesystem::current_path(previous);
    EXPECT_EQ(state.ContinueAnswer, 99);
    EXPECT_STREQ(state.NewVersion, "V2.4.1");
}

}  // namespace
}  // namespace tideload
