#include "wizard/firmware_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/firmware_folder.h"

namespace tideload {
namespace {

// What a candidate folder holds in a case of the look order.
enum class Holds { NotGiven, Package, Nothing };

struct OrderCase {
    const char* legend;
    Holds named;
    Holds remembered;
    Holds program;
    FolderSource source;  // of the folder taken
    bool usable;
};

// Legend: the argument (or chooser), the remembered folder and the
// program's folder -> which one is taken and whether it can serve.
const OrderCase kOrderCases[] = {
    {"the argument comes first", Holds::Package, Holds::Package, Holds::Package,
     FolderSource::Named, true},
    {"an argument without a package is taken, to tell what is wrong", Holds::Nothing,
     Holds::Package, Holds::Package, FolderSource::Named, false},
    {"without an argument, the remembered folder", Holds::NotGiven, Holds::Package, Holds::Package,
     FolderSource::Remembered, true},
    {"a remembered folder without a package is passed over", Holds::NotGiven, Holds::Nothing,
     Holds::Package, FolderSource::Program, true},
    {"nothing named or remembered: the program's folder", Holds::NotGiven, Holds::NotGiven,
     Holds::Package, FolderSource::Program, true},
    {"no package anywhere: the remembered folder is told", Holds::NotGiven, Holds::Nothing,
     Holds::Nothing, FolderSource::Remembered, false},
    {"no package and nothing remembered: the program's folder is told", Holds::NotGiven,
     Holds::NotGiven, Holds::Nothing, FolderSource::Program, false},
};

TEST(ChooseFirmwareFolder, LooksAtTheArgumentThenTheRememberedThenTheProgramsFolder) {
    for (const OrderCase& c : kOrderCases) {
        const test::FirmwareFolder named("tideload-named-");
        const test::FirmwareFolder remembered("tideload-remembered-");
        const test::FirmwareFolder program("tideload-program-");
        const auto given = [](const test::FirmwareFolder& folder, Holds holds) {
            if (holds == Holds::Package) {
                folder.InstallUsablePackage();
            }
            return holds == Holds::NotGiven ? std::string() : folder.Folder();
        };
        const std::string namedFolder = given(named, c.named);
        const std::string rememberedFolder = given(remembered, c.remembered);
        const std::string programFolder = given(program, c.program);

        const FirmwareFolderChoice choice =
            ChooseFirmwareFolder(namedFolder, rememberedFolder, programFolder, 0);
        EXPECT_EQ(choice.source, c.source) << c.legend;
        const std::string& expected = c.source == FolderSource::Named        ? namedFolder
                                      : c.source == FolderSource::Remembered ? rememberedFolder
                                                                             : programFolder;
        EXPECT_EQ(choice.folder, expected) << c.legend;
        EXPECT_EQ(choice.check.folder, expected) << c.legend;
        EXPECT_EQ(choice.check.Usable(), c.usable) << c.legend << ": " << choice.check.problem;
        // Found or not, the start page names the folder it looked in.
        const std::string text = FirmwareFolderText(choice, 0);
        EXPECT_NE(text.find(expected), std::string::npos) << c.legend << ": " << text;
        if (!c.usable) {
            EXPECT_EQ(text, "Firmware folder: " + expected +
                                "\nNo Bin/Firmware.csv (No such file or directory). Choose the "
                                "folder that holds Bin.")
                << c.legend;
        }
    }
}

TEST(ChooseFirmwareFolder, NothingGivenLooksNowhere) {
    const FirmwareFolderChoice choice = ChooseFirmwareFolder("", "", "", 0);
    EXPECT_EQ(choice.folder, "");
    EXPECT_FALSE(choice.check.Usable());
}

TEST(FirmwareFolderText, NamesTheFolderAndWhatItsPackageOffers) {
    const test::FirmwareFolder folder;
    folder.InstallUsablePackage();
    struct Case {
        const char* legend;
        std::uint8_t edition;
        const char* found;
    };
    const Case cases[] = {
        {"firmware edition", 0, "Found firmware V2.4.1, kernel K2.4.1."},
        {"bootloader edition", 1, "Found bootloaders B1.1.0, B1.2.0."},
    };
    for (const Case& c : cases) {
        const FirmwareFolderChoice choice =
            ChooseFirmwareFolder(folder.Folder(), "", "", c.edition);
        EXPECT_EQ(FirmwareFolderText(choice, c.edition),
                  "Firmware folder: " + folder.Folder() + "\n" + c.found)
            << c.legend;
    }

    // A damaged image is told as it is, without the advice for an empty folder.
    folder.Write("Bin/App_702.SBIN", "damaged");
    const FirmwareFolderChoice damaged = ChooseFirmwareFolder(folder.Folder(), "", "", 0);
    EXPECT_EQ(FirmwareFolderText(damaged, 0),
              "Firmware folder: " + folder.Folder() +
                  "\nBin/App_702.SBIN is not a valid image: Invalid BIN file! (Incorrect header "
                  "in block 1).");
}

TEST(PackageFolderOf, GivesTheAbsoluteFolderThatHoldsBin) {
    const test::FirmwareFolder holder;
    holder.InstallUsablePackage();
    holder.Write("plain/readme.txt", "x");
    const std::string base = holder.Folder();
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(holder.Path());
    struct Case {
        const char* legend;
        std::string named;
        std::string expected;
    };
    const Case cases[] = {
        {"nothing named", "", ""},
        {"with its separator", base, base},
        {"without its separator", base.substr(0, base.size() - 1), base},
        {"relative to the current folder", "plain", base + "plain/"},
        {"dots are resolved", "plain/../plain/./", base + "plain/"},
        {"the current folder", ".", base},
        {"the Bin folder itself gives its parent", base + "Bin", base},
        {"the Bin folder, relative and with its separator", "Bin/", base},
        {"a folder that does not exist stays as named", base + "gone", base + "gone/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PackageFolderOf(c.named), c.expected) << c.legend;
    }
    std::filesystem::current_path(previous);
}

TEST(ShortenedFolder, KeepsTheStartAndTheEndWithinTheLimit) {
    struct Case {
        const char* legend;
        std::string folder;
        std::size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short enough", "/media/usb/fw/", 20, "/media/usb/fw/"},
        {"exactly the limit", "/media/usb/fw/", 14, "/media/usb/fw/"},
        {"a long one loses its middle", "/home/technician/Downloads/zelkor/firmware-2.4.1/", 30,
         "/home/tec...or/firmware-2.4.1/"},
        {"no room but for the gap", "/home/technician/", 3, "..."},
        // "Ελένη" is two bytes a letter: a cut never splits one.
        {"letters of two bytes stay whole",
         "/home/\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7/\xce\x95\xce\xbb\xce\xad\xce\xbd\xce\xb7/",
         15, "/hom...\xce\xad\xce\xbd\xce\xb7/"},
    };
    for (const Case& c : cases) {
        const std::string shortened = ShortenedFolder(c.folder, c.limit);
        EXPECT_EQ(shortened, c.expected) << c.legend;
        EXPECT_LE(shortened.size(), c.limit) << c.legend;
    }
}

}  // namespace
}  // namespace tideload
