// tideload-cli.exe under wine against the real tidesim: the device's
// pseudo-terminal is mapped as a COM port of the wine prefix
// ($WINEPREFIX/dosdevices/comN), and the Windows program opens it as
// "\\.\COMN" through its Win32 serial component. Each case checks what the
// wizard said, its exit status, the images the device received byte for
// byte, and that no program is left running.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <ios>
#include <ostream>
#include <string>
#include <vector>

#include "upgrade_rig.h"
#include "wine_programs.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFirmwareBytes = 32 * 256;
constexpr const char* kTimeScale = "0.05";
constexpr auto kWizardLimit = 90s;
constexpr const char* kFinished = "Firmware upgrade finished. Please restart your AIS device.";

struct Case {
    const char* legend;
    std::vector<std::string> device;  // tidesim options
    std::vector<std::string> wizard;  // tideload-cli.exe options
    int exit_code;
    std::vector<std::string> said;  // texts of the wizard's output, trailing blanks included
    const char* kernel;             // package images the device must have saved, or nullptr
    const char* application;
    const char* time_scale = kTimeScale;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.legend;
}

const Case kCases[] = {
    {"firmware edition, class digit 0",
     {},
     {"--yes"},
     0,
     {"Original Firmware Version: V1.0.3", "New Firmware Version:      V2.4.1",
      "Serial Number:             ZK24A0137", kFinished, "The device now runs V2.4.1."},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"firmware edition, class digit 1",
     {"--class-digit", "1"},
     {"--yes"},
     0,
     {kFinished},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"bootloader edition, class digit 0",
     {},
     {"--bootloader", "--yes"},
     0,
     {"Original Firmware Version: 1.02, 2.01", "New Firmware Version:      B1.1.0, B1.2.0",
      kFinished, "The device now runs B1.1.0, B1.2.0."},
     "App_700_0.SBIN",
     "App_701_0.SBIN"},
    {"bootloader edition, class digit 1",
     {"--class-digit", "1", "--language", "1,2,3,7"},
     {"--bootloader", "--yes"},
     0,
     {kFinished},
     "App_700_0.SBIN",
     "App_701_0.SBIN"},
    {"silent device",
     {"--fault", "silent"},
     {"--yes"},
     1,
     {"[Error] Serial port connection time out!\n"},
     nullptr,
     nullptr},
    {"device hangs up at block 3",
     {"--fault", "hangup:3"},
     {"--yes"},
     3,
     {"[Error] Please check the RS-232 cableline is serviceable.\n"},
     nullptr,
     nullptr,
     "0.02"},
    {"kernel block 3 acknowledged as 4",
     {"--fault", "wrong-count:3"},
     {"--yes"},
     3,
     {"[Error] Incorrect block count! (3 -> 4)\n"},
     nullptr,
     nullptr},
    {"the restarted device still runs the old version",
     {"--fault", "keeps-old-version"},
     {"--yes"},
     4,
     {kFinished, "[Warning] The device reports V1.0.3, but V2.4.1 was installed."},
     "App_700.SBIN",
     "App_702.SBIN"},
    {"byte sum mismatch",
     {"--fault", "sum-mismatch"},
     {"--yes"},
     3,
     {"Firmware Check Sum Error (Error Code=-4445)",
      "[Error] Please check the RS-232 cableline is serviceable     \n"
      "or try to use another PC to upgrade your AIS         \n"
      "and try again.\n"},
     "App_700.SBIN",
     nullptr},
};

class WineUpgradeTest : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        program = WindowsCli();
        if (program.empty() || Environment("WINEPREFIX").empty()) {
            GTEST_SKIP() << "needs TIDELOAD_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)";
        }
    }

    std::vector<std::string> WizardCommand(const std::string& port, const Case& c) const {
        std::vector<std::string> command{TIDELOAD_WINE_PRELOAD, program,     "--port", port,
                                         "--time-scale",        c.time_scale};
        command.insert(command.end(), c.wizard.begin(), c.wizard.end());
        return command;
    }

    std::string program;
};

TEST_P(WineUpgradeTest, EndsAsExpected) {
    const Case& c = GetParam();
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice(c.device));
    int code = -1;
    {
        // Unmapped before the device ends: its terminal may go to another test next.
        const MappedComPort port(rig.PortLink());
        ASSERT_FALSE(port.Name().empty()) << "cannot map " << rig.PortLink();
        code = rig.RunWizard(WizardCommand(port.Name(), c), kWizardLimit);
    }
    const std::string output = WithoutCarriageReturns(rig.WizardOutput());
    EXPECT_EQ(code, c.exit_code) << rig.Transcript();
    for (const std::string& text : c.said) {
        EXPECT_NE(output.find(text), std::string::npos) << "expected: " << text << "\n"
                                                        << rig.Transcript();
    }
    const bool finished = c.exit_code == 0 || c.exit_code == 4;
    if (!finished) {
        EXPECT_EQ(output.find(kFinished), std::string::npos) << rig.Transcript();
    }
    if (c.kernel != nullptr) {
        EXPECT_TRUE(rig.ReceivedSame("kernel.sbin", c.kernel));
    } else {
        EXPECT_FALSE(std::filesystem::exists(rig.Received() / "kernel.sbin"));
    }
    if (c.application != nullptr) {
        EXPECT_TRUE(rig.ReceivedSame("application.sbin", c.application));
    } else {
        EXPECT_FALSE(std::filesystem::exists(rig.Received() / "application.sbin"));
    }
    EXPECT_TRUE(rig.DeviceEndsCleanly(finished)) << rig.Transcript();
    EXPECT_EQ(WindowsProgramsLeft(rig.Folder()), 0);
}

std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return LegendName(info.param.legend);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineUpgradeTest, testing::ValuesIn(kCases), CaseName);

// A COM port that the prefix does not have: refused at once with the
// system's reason and a hint.
TEST(WineOpenFailureTest, AMissingComPortIsExplained) {
    const std::string program = WindowsCli();
    if (program.empty() || Environment("WINEPREFIX").empty()) {
        GTEST_SKIP() << "needs TIDELOAD_WINDOWS_BUILD and WINEPREFIX (scripts/test-windows)";
    }
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    const int code = rig.RunWizard(
        {TIDELOAD_WINE_PRELOAD, program, "--port", "COM250", "--yes", "--time-scale", kTimeScale},
        kWizardLimit);
    const std::string output = WithoutCarriageReturns(rig.WizardOutput());
    EXPECT_EQ(code, 1) << rig.Transcript();
    EXPECT_NE(output.find("[Warning] Serial port open error! Please check!     \n"),
              std::string::npos)
        << rig.Transcript();
    EXPECT_NE(output.find("CreateFileW \\\\.\\COM250: "), std::string::npos) << rig.Transcript();
    EXPECT_NE(output.find("hint: no such port now"), std::string::npos) << rig.Transcript();
    EXPECT_EQ(WindowsProgramsLeft(rig.Folder()), 0);
}

}  // namespace
}  // namespace tideload::e2e
