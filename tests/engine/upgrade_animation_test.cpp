#include <gtest/gtest.h>

#include "engine/upgrade_engine.h"
#include "recording_host.h"

namespace tideload {
namespace {

class AnimationTest : public ::testing::Test {
  protected:
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            engine.AnimateUpgradeMessages(0);
        }
    }

    WizardState state;
    test::RecordingHost host{state};
    UpgradeEngine engine{state, host};
};

TEST_F(AnimationTest, TransferColourRisesThenFallsThroughThePhases) {
    state.Stage = StageTransfer;
    struct Step {
        int ticks;
        Colour expected;
    };
    // Phase 0 rising adds 0x001919 on each even counter value (2..18);
    // at 20 the counter goes back to 1 and the direction flips.
    const Step steps[] = {
        {1, 0xFF0000},  {1, 0xFF1919}, {17, 0xFFE1E1}, {1, 0xFFE1E1},  // counter 20 -> 1, falling
        {1, 0xE6E1C8},   // phase 0 falling subtracts 0x190019
        {17, 0x1EE100},  // eight more subtractions, counter at 19
        {1, 0x1EE100},   // counter 20 -> 1, rising again: phase 1
        {1, 0x37E119},   // phase 1 rising adds 0x190019
    };
    for (const auto& step : steps) {
        Ticks(step.ticks);
        EXPECT_EQ(host.upgradeMessageColour[1], step.expected);
        EXPECT_EQ(host.upgradeMessageColour[2], step.expected);
    }
    EXPECT_EQ(host.upgradeMessage[1], "Upgrade in process!");
    EXPECT_EQ(host.upgradeMessage[2], "Please wait a moment.");
}

TEST_F(AnimationTest, FinishRestartsTheAnimationAndShowsTheEnd) {
    state.Stage = StageTransfer;
    Ticks(7);
    state.UpgradePart = 2;
    engine.AnimateUpgradeMessages(1);
    EXPECT_EQ(host.partStatus, "Application Upgrade Finished");
    EXPECT_EQ(host.upgradeStatus, "");
    EXPECT_EQ(host.upgradeMessage[1], "Firmware upgrade finished.");
    EXPECT_EQ(host.upgradeMessage[2], "Please restart your AIS device.");
    EXPECT_EQ(host.upgradeMessageColour[1], 0x800000u);
    EXPECT_EQ(host.upgradeMessageColour[2], 0x800000u);
    Ticks(2);
    EXPECT_EQ(host.upgradeMessageColour[1], 0xFF1919u);
}

TEST_F(AnimationTest, OtherStagesShowNothing) {
    state.Stage = StageVerifyInfo;
    Ticks(30);
    EXPECT_EQ(host.upgradeMessage[1], "");
    EXPECT_EQ(host.upgradeStatus, "");
}

}  // namespace
}  // namespace tideload
