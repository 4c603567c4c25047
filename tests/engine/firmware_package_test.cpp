#include "engine/firmware_package.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/firmware_folder.h"

namespace tideload {
namespace {

std::vector<std::uint8_t> Firmware(std::uint8_t fill) {
    return std::vector<std::uint8_t>(300, fill);
}

// Legend: what the folder holds -> what the check says of it for the
// edition (problem empty: usable, with the versions the start page names).
struct Case {
    const char* legend;
    std::uint8_t edition;
    std::function<void(const test::FirmwareFolder&)> fill;
    const char* problem;
    const char* versions;
};

const Case kCases[] = {
    {"a whole package, firmware edition", 0,
     [](const test::FirmwareFolder& folder) { folder.InstallUsablePackage(); }, "",
     "firmware V2.4.1, kernel K2.4.1"},
    {"a whole package, bootloader edition", 1,
     [](const test::FirmwareFolder& folder) { folder.InstallUsablePackage(); }, "",
     "bootloaders B1.1.0, B1.2.0"},
    {"two applications of different versions", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallImage("App_701.SBIN", Firmware(2));
         folder.InstallImage("App_703.SBIN", Firmware(3));
         folder.InstallCatalogue(
             "Bin\\App_700.SBIN,K2.4.1\nBin\\App_701.SBIN,V2.4.0\nBin\\App_703.SBIN,V2.4.2\n");
     },
     "", "firmware V2.4.0 / V2.4.2, kernel K2.4.1 (2 of 4 application images)"},
    {"the same version twice is named once", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallImage("App_702.SBIN", Firmware(2));
         folder.InstallImage("App_704.SBIN", Firmware(3));
         folder.InstallCatalogue(
             "Bin\\App_700.SBIN,K1\nBin\\App_702.SBIN,V3\r\nBin\\App_704.SBIN,,V3\n");
     },
     "", "firmware V3, kernel K1 (2 of 4 application images)"},
    {"nothing in the folder", 0, [](const test::FirmwareFolder&) {},
     "no Bin/Firmware.csv (No such file or directory)", ""},
    {"images without a catalogue", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallImage("App_702.SBIN", Firmware(2));
     },
     "no Bin/Firmware.csv (No such file or directory)", ""},
    {"no kernel image", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_702.SBIN", Firmware(2));
         folder.InstallCatalogue("Bin\\App_700.SBIN,K1\nBin\\App_702.SBIN,V1\n");
     },
     "no Bin/App_700.SBIN (No such file or directory)", ""},
    {"a kernel and no application", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallCatalogue("Bin\\App_700.SBIN,K1\n");
     },
     "no application image (Bin/App_701.SBIN to Bin/App_704.SBIN)", ""},
    {"the firmware edition's package for the bootloader edition", 1,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallImage("App_701.SBIN", Firmware(2));
         folder.InstallCatalogue("Bin\\App_700.SBIN,K1\nBin\\App_701.SBIN,V1\n");
     },
     "no Bin/App_700_0.SBIN (No such file or directory)", ""},
    {"the bootloader edition needs its application", 1,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700_0.SBIN", Firmware(1));
         folder.InstallCatalogue("Bin\\App_700_0.SBIN,B1\n");
     },
     "no Bin/App_701_0.SBIN (No such file or directory)", ""},
    {"a damaged application image", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallUsablePackage();
         folder.Write("Bin/App_703.SBIN", "this is no image");
     },
     "Bin/App_703.SBIN is not a valid image: Invalid BIN file! (Incorrect header in block 1)", ""},
    {"an image the catalogue does not name", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallImage("App_702.SBIN", Firmware(2));
         folder.InstallCatalogue("Bin\\App_700.SBIN,K1\nBin\\App_701.SBIN,V1\n");
     },
     "Bin/App_702.SBIN has no version in Bin/Firmware.csv", ""},
    {"a catalogue row without a version", 0,
     [](const test::FirmwareFolder& folder) {
         folder.InstallImage("App_700.SBIN", Firmware(1));
         folder.InstallImage("App_702.SBIN", Firmware(2));
         folder.InstallCatalogue("Bin\\App_700.SBIN,,\nBin\\App_702.SBIN,V1\n");
     },
     "Bin/App_700.SBIN has no version in Bin/Firmware.csv", ""},
};

TEST(CheckFirmwarePackage, SaysWhatTheFolderHoldsForTheEdition) {
    for (const Case& c : kCases) {
        const test::FirmwareFolder folder;
        c.fill(folder);
        const PackageCheck check = CheckFirmwarePackage(folder.Folder(), c.edition);
        EXPECT_EQ(check.folder, folder.Folder()) << c.legend;
        EXPECT_EQ(check.problem, c.problem) << c.legend;
        EXPECT_EQ(check.Usable(), std::string(c.problem).empty()) << c.legend;
        EXPECT_EQ(PackageVersions(check, c.edition), c.versions) << c.legend;
    }
}

TEST(CheckFirmwarePackage, AFolderThatIsNotThereIsSaidSo) {
    std::string gone;
    {
        const test::TempFolder folder;
        gone = folder.Folder() + "firmware-2.4.1/";
    }
    const PackageCheck check = CheckFirmwarePackage(gone, 0);
    EXPECT_EQ(check.problem, "there is no such folder");
    EXPECT_TRUE(check.images.empty());

    const test::TempFolder holder;
    holder.Write("firmware.zip", "PK");
    EXPECT_EQ(CheckFirmwarePackage(holder.Folder() + "firmware.zip/", 0).problem,
              "it is not a folder");
}

// The check reads the images as the upgrade will: one that turns out
// damaged later is told here, before any device is connected.
TEST(CheckFirmwarePackage, ListsTheKernelThenTheApplicationsItLookedAt) {
    const test::FirmwareFolder folder;
    folder.InstallImage("App_700.SBIN", Firmware(1));
    folder.InstallImage("App_704.SBIN", Firmware(4));
    folder.InstallCatalogue("Bin\\App_700.SBIN,K9\nBin\\App_704.SBIN,V9\n");
    const PackageCheck check = CheckFirmwarePackage(folder.Folder(), 0);
    ASSERT_TRUE(check.Usable()) << check.problem;
    std::vector<std::string> seen;
    for (const PackageImage& image : check.images) {
        seen.push_back(image.name + (image.present ? "=" + image.version : " missing"));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"Bin\\App_700.SBIN=K9", "Bin\\App_701.SBIN missing",
                                        "Bin\\App_702.SBIN missing", "Bin\\App_703.SBIN missing",
                                        "Bin\\App_704.SBIN=V9"}));
}

}  // namespace
}  // namespace tideload
