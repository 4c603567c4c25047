#include "engine/upgrade_engine.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace tideload {
namespace {

using test::Framed;

class DeviceInformationTest : public test::EngineFixture {
  protected:
    std::vector<std::string> Texts() const { return host.SentTexts(); }
};

TEST_F(DeviceInformationTest, TwoEqualReadingsAreAccepted) {
    FeedIdentity();
    EXPECT_EQ(state.Stage, StageVerifyInfo);
    ASSERT_EQ(Texts().size(), 3u);
    EXPECT_EQ(Texts()[2], Framed("PTST,,,,,00016"));

    FeedIdentity();
    EXPECT_EQ(state.DeviceInfoReady, 1);
    EXPECT_EQ(state.UpgradePlan, 4);
    EXPECT_EQ(state.PreparePending, 1);
    EXPECT_EQ(state.DevicePartCode, 1);
    ASSERT_EQ(Texts().size(), 7u);
    EXPECT_EQ(Texts()[5], Framed("PTST,,,,,00000"));
    EXPECT_EQ(Texts()[6], Framed("PDBG,107,1,,0,,0,,0"));

    const DeviceRecord& first = engine.Reading(0);
    EXPECT_STREQ(first.firmware, "V1.0\r\n");
    EXPECT_STREQ(first.serialNumber, "AB123");
    EXPECT_EQ(first.classA, 0);
    EXPECT_STREQ(first.kernelImage, "Bin\\App_700.SBIN");
    EXPECT_STREQ(first.applicationImage, "Bin\\App_703.SBIN");
    EXPECT_STREQ(engine.Reading(1).serialNumber, "AB123");
    EXPECT_TRUE(host.errors.empty());
}

// No two consecutive readings agree within three: the device is refused.
TEST_F(DeviceInformationTest, ReadingsThatNeverAgreeAreRefused) {
    struct Case {
        const char* legend;
        std::vector<test::Identity> readings;
    };
    test::Identity otherSerial;
    otherSerial.serial = "AB124";
    test::Identity otherFirmware;
    otherFirmware.firmware = "V1.1";
    test::Identity noClass;
    noClass.classDigit = "";
    const Case cases[] = {
        {"serial numbers alternate", {{}, otherSerial, {}}},
        {"firmware alternates", {{}, otherFirmware, {}}},
        {"no class digit in any reading", {noClass, noClass, noClass}},
    };
    for (const auto& c : cases) {
        WizardState caseState;
        caseState.Stage = StageReadInfo;
        caseState.DeviceIdentified = 1;
        test::RecordingHost caseHost(caseState);
        UpgradeEngine caseEngine(caseState, caseHost);
        for (std::size_t reading = 0; reading + 1 < c.readings.size(); ++reading) {
            for (const auto& line : test::IdentityLines(c.readings[reading])) {
                caseEngine.ConsumeDeviceLine(line.c_str());
            }
            EXPECT_TRUE(caseHost.errors.empty()) << c.legend << ", reading " << reading + 1;
        }
        const auto lines = test::IdentityLines(c.readings.back());
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            caseEngine.ConsumeDeviceLine(lines[i].c_str());
        }
        EXPECT_FALSE(caseEngine.ConsumeDeviceLine(lines.back().c_str())) << c.legend;
        ASSERT_EQ(caseHost.errors.size(), 1u) << c.legend;
        EXPECT_EQ(caseHost.errors[0].first, "Invalid hardware identification!") << c.legend;
        EXPECT_EQ(caseHost.errors[0].second, "Error") << c.legend;
        EXPECT_EQ(caseHost.abortCount, 1) << c.legend;
        EXPECT_EQ(caseState.DeviceInfoReady, 0) << c.legend;
        // Each of the first two readings asked for another; the request with
        // parameter 0, which accepts the device, never went out.
        const std::vector<std::string> texts = caseHost.SentTexts();
        EXPECT_EQ(texts.size(), 6u) << c.legend;
        for (const std::string& text : texts) {
            EXPECT_EQ(text.find("PTST,,,,,00000"), std::string::npos) << c.legend;
        }
    }
}

TEST_F(DeviceInformationTest, LinesInsideABlockAreLeftToTheSentenceConsumer) {
    const auto lines = test::IdentityLines({});
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_FALSE(engine.ConsumeDeviceLine(lines[i].c_str())) << lines[i];
    }
    EXPECT_TRUE(engine.ConsumeDeviceLine(lines.back().c_str()));
}

TEST_F(DeviceInformationTest, SentenceLineCompletesTheBlockAndIsTaken) {
    for (const char* line :
         {"[STATIC DATA]\r\n", "Firmware V1.0\r\n", "S/N:(AB123)\r\n", "[ClassA]=0\r\n"}) {
        engine.ConsumeDeviceLine(line);
    }
    EXPECT_TRUE(
        engine.ConsumeDeviceLine(Framed("GPGLL,5300.0000,N,00800.0000,E,120000.00,A,A").c_str()));
    EXPECT_EQ(state.Stage, StageVerifyInfo);
    EXPECT_STREQ(engine.Reading(0).serialNumber, "AB123");
}

TEST_F(DeviceInformationTest, SecondShorterBlockIsReadWithTheSurplusOfTheFirst) {
    FeedIdentity();
    // The second block lacks the class and language lines; the first block's
    // lines are still in their slots and complete the reading.
    for (const char* line :
         {"[STATIC DATA]\r\n", "Firmware V1.0\r\n", "S/N:(AB123)\r\n", "[DEVICE DATA END]\r\n"}) {
        Feed(line);
    }
    EXPECT_EQ(state.DeviceInfoReady, 1);
    EXPECT_EQ(engine.Reading(1).classA, 0);
}

TEST_F(DeviceInformationTest, GatesOfTheDeviceLineConsumer) {
    struct Case {
        const char* legend;
        void (*set)(WizardState&);
    };
    const Case cases[] = {
        {"stage 0", [](WizardState& s) { s.Stage = StageIdle; }},
        {"device not identified", [](WizardState& s) { s.DeviceIdentified = 0; }},
        {"transfer active", [](WizardState& s) { s.TransferActive = 1; }},
        {"stage 5 in the kernel part",
         [](WizardState& s) {
             s.Stage = StageTransfer;
             s.UpgradePart = 1;
         }},
    };
    for (const auto& c : cases) {
        WizardState caseState;
        caseState.Stage = StageReadInfo;
        caseState.DeviceIdentified = 1;
        c.set(caseState);
        test::RecordingHost caseHost(caseState);
        UpgradeEngine caseEngine(caseState, caseHost);
        for (const auto& line : test::IdentityLines({})) {
            EXPECT_FALSE(caseEngine.ConsumeDeviceLine(line.c_str())) << c.legend;
        }
        EXPECT_TRUE(caseHost.sent.empty()) << c.legend;
    }
}

TEST_F(DeviceInformationTest, NoLineWithoutPendingPreparationChangesNothing) {
    EXPECT_FALSE(engine.ConsumeDeviceLine(nullptr));
    EXPECT_EQ(state.Stage, StageReadInfo);
    EXPECT_TRUE(host.sent.empty());
    FeedIdentity();
    EXPECT_FALSE(engine.ConsumeDeviceLine(nullptr));
    EXPECT_EQ(state.Stage, StageVerifyInfo);
    EXPECT_EQ(host.sent.size(), 3u);
}

TEST_F(DeviceInformationTest, BlockOutsideTheReadingStagesIsIgnored) {
    state.Stage = StageConnecting;
    FeedIdentity();
    EXPECT_EQ(state.Stage, StageConnecting);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_STREQ(engine.Reading(0).serialNumber, "");
}

TEST_F(DeviceInformationTest, ResetCollectorForgetsAPartBlock) {
    Feed("[STATIC DATA]\r\n");
    Feed("S/N:(AB123)\r\n");
    engine.ResetCollector();
    Feed("[DEVICE DATA END]\r\n");
    EXPECT_EQ(state.Stage, StageReadInfo);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(DeviceInformationTest, BootloaderEditionReadsTheBootloaderLines) {
    state.BootloaderEdition = 1;
    program.InstallImage("App_700_0.SBIN", std::vector<std::uint8_t>(10, 1));
    program.InstallImage("App_701_0.SBIN", std::vector<std::uint8_t>(10, 2));
    program.InstallCatalogue("Bin\\App_700_0.SBIN,K1.5\nBin\\App_701_0.SBIN,D2.5\n");
    const std::vector<std::string> block = {"[STATIC DATA]\r\n",
                                            "Firmware V9.9\r\n",
                                            "KERNEL BOOTLOADER VERSION=1.02*\r\n",
                                            "DISPLAY BOOTLOADER VERSION=2.01*\r\n",
                                            "S/N:(AB123)\r\n",
                                            "[ClassA]=0\r\n",
                                            "[MKD]Language=1,2,3,7\r\n",
                                            "[DEVICE DATA END]\r\n"};
    for (int reading = 0; reading < 2; ++reading) {
        for (const auto& line : block) {
            Feed(line);
        }
    }
    EXPECT_STREQ(state.BootloaderVersions, "1.02, 2.01");
    EXPECT_STREQ(engine.Reading(0).firmware, "2.01*\r\n");
    EXPECT_STREQ(engine.Reading(0).applicationImage, "Bin\\App_701_0.SBIN");
    Feed(Framed("GPTXT,01,01,02,x"));
    EXPECT_STREQ(state.CurrentVersion, "1.02, 2.01");
    EXPECT_STREQ(state.NewVersion, "K1.5, D2.5");
    EXPECT_STREQ(state.ImageName, "Bin\\App_701_0.SBIN");
}

TEST_F(DeviceInformationTest, FirmwareEditionIgnoresBootloaderLines) {
    std::strcpy(state.BootloaderVersions, "kept");
    engine.ConsumeBootloaderVersion("KERNEL BOOTLOADER VERSION=1.02*\r\n");
    EXPECT_STREQ(state.BootloaderVersions, "kept");
}

}  // namespace
}  // namespace tideload
