// Upgrades through a line that corrupts one bit in about 5,000 bytes, in both
// directions, each with its own seed. A corrupted sentence is dropped by its
// check sum, a corrupted block is asked for again, a corrupted identity
// reading is read again: a run either finishes with both images byte for byte
// and the new version confirmed, or ends with a message within its limits.
// It never says "finished" for images the device did not take, and never hangs.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "upgrade_rig.h"

namespace tideload::e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFirmwareBytes = 32 * 256;
constexpr const char* kFinished = "Firmware upgrade finished. Please restart your AIS device.";
constexpr auto kWizardLimit = 60s;

class NoisyLineTest : public testing::TestWithParam<int> {};

TEST_P(NoisyLineTest, FinishesTrulyOrSaysWhy) {
    const int seed = GetParam();
    UpgradeRig rig(kFirmwareBytes);
    ASSERT_TRUE(rig.Ready());
    ASSERT_TRUE(rig.StartDevice({"--flip", "0.0002", "--seed", std::to_string(seed), "--traffic-ms",
                                 "200", "--targets", "3"}));
    const int code = rig.RunWizard(
        {"--port", rig.PortLink().string(), "--yes", "--time-scale", "0.05"}, kWizardLimit);
    ASSERT_NE(code, -1) << "the wizard hung\n" << rig.Transcript();
    const std::string output = rig.WizardOutput();
    if (code == 0) {
        EXPECT_NE(output.find("The device now runs V2.4.1."), std::string::npos)
            << rig.Transcript();
        EXPECT_TRUE(rig.ReceivedSame("kernel.sbin", "App_700.SBIN")) << rig.Transcript();
        EXPECT_TRUE(rig.ReceivedSame("application.sbin", "App_702.SBIN")) << rig.Transcript();
    } else {
        EXPECT_TRUE(code == 1 || code == 3 || code == 4) << "exit " << code << "\n"
                                                         << rig.Transcript();
        EXPECT_TRUE(output.find("[Error] ") != std::string::npos ||
                    output.find("[Warning] ") != std::string::npos ||
                    output.find("not confirmed") != std::string::npos)
            << "ended without a message\n"
            << rig.Transcript();
        if (code != 4) {
            EXPECT_EQ(output.find(kFinished), std::string::npos) << rig.Transcript();
        }
    }
    // The tally that the noisy-line figure in the notes comes from.
    std::printf("noisy line, seed %d: exit %d\n", seed, code);
    EXPECT_TRUE(rig.DeviceEndsCleanly(code == 0 || code == 4)) << rig.Transcript();
}

INSTANTIATE_TEST_SUITE_P(Seeds, NoisyLineTest, testing::Range(1, 21),
                         [](const testing::TestParamInfo<int>& param) {
                             return "seed" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace tideload::e2e
