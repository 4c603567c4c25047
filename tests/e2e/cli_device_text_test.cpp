// What a device sends is 8-bit text: tideload-cli shows its control
// characters escaped, so a stray ESC cannot rewrite the technician's
// terminal, and its bytes 0x80-0xFF as the Latin-1 characters they are.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

TEST(CliDeviceText, ControlCharactersAreEscapedAndLatin1IsShown) {
    UpgradeRig rig(256);
    ASSERT_TRUE(rig.Ready());
    // Clear screen, a bell and a C1 control in the serial number.
    ASSERT_TRUE(rig.StartDevice({"--serial",
                                 "ZK\x1b[2J\a\x9b"
                                 "24A\xe9",
                                 "--firmware", "V1.0.3"},
                                false));
    rig.RunWizard({"--port", rig.PortLink().string(), "--time-scale", "0.05", "--no", "--trace"},
                  45s);
    const std::string output = rig.WizardOutput();

    EXPECT_NE(output.find("Serial Number:             ZK\\x1b[2J\\x07\\x9b24A\xc3\xa9"),
              std::string::npos)
        << rig.Transcript();
    EXPECT_NE(output.find("< S/N:(ZK\\x1b[2J\\x07\\x9b24A\xc3\xa9)"), std::string::npos)
        << "the trace of received lines\n"
        << rig.Transcript();
    for (const char control : {'\x1b', '\a'}) {
        EXPECT_EQ(output.find(control), std::string::npos)
            << "a raw control character reached the terminal\n"
            << rig.Transcript();
    }
    EXPECT_EQ(output.find("\xc2\x9b"), std::string::npos) << "nor a C1 control";
}

}  // namespace
}  // namespace tideload::e2e
