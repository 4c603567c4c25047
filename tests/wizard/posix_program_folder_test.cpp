#include <gtest/gtest.h>

#include "wizard/firmware_folder.h"

namespace tideload {
namespace {

TEST(ProgramFirmwareFolder, AnInstalledProgramLooksInItsDataFolder) {
    struct Case {
        const char* legend;
        const char* programFileFolder;
        const char* expected;
    };
    const Case cases[] = {
        {"the package's programs", "/usr/bin/", "/usr/share/tideload/"},
        {"installed below /usr/local", "/usr/local/bin/", "/usr/local/share/tideload/"},
        {"run where it was built", "/home/t/tideload/build/apps/", "/home/t/tideload/build/apps/"},
        {"unpacked into a folder of its own", "/opt/tideload/", "/opt/tideload/"},
        {"a folder that only ends in bin", "/home/t/robin/", "/home/t/robin/"},
        {"unknown", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramFirmwareFolder(c.programFileFolder), c.expected) << c.legend;
    }
}

}  // namespace
}  // namespace tideload
