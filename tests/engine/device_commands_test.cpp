#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/upgrade_engine.h"
#include "recording_host.h"
#include "support/device_status.h"
#include "support/sentence_text.h"

namespace tideload {
namespace {

using test::DeviceDbg;
using test::Framed;

class DeviceCommandsTest : public ::testing::Test {
  protected:
    std::string LastSent() const {
        return host.sent.empty() ? std::string()
                                 : std::string(host.sent.back().begin(), host.sent.back().end());
    }

    WizardState state;
    test::RecordingHost host{state};
    UpgradeEngine engine{state, host};
};

TEST_F(DeviceCommandsTest, DbgItemTakesTheFormOfTheDevicesLastDbg) {
    EXPECT_TRUE(engine.SendDbgItem(107, 1));
    EXPECT_EQ(LastSent(), Framed("PDBG,107,1,,0,,0,,0"));
    const std::string shortForm = Framed("PDBG,107,1,,0,,0,,0");
    EXPECT_EQ(host.txLog.back(), shortForm.substr(0, shortForm.size() - 2));

    engine.ConsumeSentence(Framed("PQXN,R,DBG,104,1,,,,,,").c_str());
    EXPECT_TRUE(engine.SendDbgItem(107, 1));
    EXPECT_EQ(LastSent(), Framed("PQXN,R,DBG,107,1,,0,,0,,0"));

    engine.ConsumeSentence(Framed("PDBG,104,1,,,,,,").c_str());
    EXPECT_TRUE(engine.SendDbgItem(103, 5));
    EXPECT_EQ(LastSent(), Framed("PDBG,103,5,,0,,0,,0"));
}

TEST_F(DeviceCommandsTest, DeviceInformationRequestSendsThreeSentences) {
    for (const std::uint16_t parameter : {std::uint16_t{16}, std::uint16_t{0}}) {
        host.sent.clear();
        host.txLog.clear();
        EXPECT_TRUE(engine.RequestDeviceInformation(parameter));
        const std::string tst =
            parameter == 16 ? Framed("PTST,,,,,00016") : Framed("PTST,,,,,00000");
        const std::vector<std::string> expected = {Framed("PQXN,C,DBG,700,1,,,,,,"),
                                                   Framed("PQXN,C,DBG,90,0,,,,,,"), tst};
        EXPECT_EQ(host.SentTexts(), expected);
        // The fixed texts are logged as they are; composed ones without CR LF.
        const std::vector<std::string> logged = {expected[0], expected[1],
                                                 tst.substr(0, tst.size() - 2)};
        EXPECT_EQ(host.txLog, logged);
    }
}

TEST_F(DeviceCommandsTest, RequestStopsAtTheFirstFixedTextThatFails) {
    host.sendSucceeds = false;
    EXPECT_FALSE(engine.RequestDeviceInformation(16));
    EXPECT_EQ(host.sent.size(), 1u);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(DeviceCommandsTest, RefusedTextInManualModeIsReportedAndLogged) {
    host.sendSucceeds = false;
    EXPECT_FALSE(engine.SendDbgItem(107, 1));
    EXPECT_EQ(host.messages, std::vector<std::string>{"Command sending fail!"});
    ASSERT_EQ(host.txLog.size(), 1u);
    EXPECT_EQ(host.txLog[0].rfind("$PDBG,107,1,", 0), 0u);
}

TEST_F(DeviceCommandsTest, RefusedTextIsSilentOnlyWhileTheAutomaticScanProbesPorts) {
    host.sendSucceeds = false;
    host.autoMode = true;
    state.Stage = StageConnecting;
    EXPECT_TRUE(engine.SendDbgItem(107, 1));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.txLog.empty());

    // Once the device is found, a refused text is a failure in either mode.
    for (const std::int32_t stage :
         {StageReadInfo, StageVerifyInfo, StageTransfer, StageProgramming}) {
        host.messages.clear();
        state.Stage = stage;
        EXPECT_FALSE(engine.SendSentence("TPS")) << "stage " << stage;
        EXPECT_EQ(host.messages, std::vector<std::string>{"Command sending fail!"})
            << "stage " << stage;
    }
}

TEST_F(DeviceCommandsTest, FormatterWithoutComposerIsLoggedNotSent) {
    EXPECT_FALSE(engine.SendSentence("XYZ"));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.txLog, std::vector<std::string>{"Compose $PXYZ fails!"});
}

TEST_F(DeviceCommandsTest, StatusItemsOfTheDeviceSetTheCodes) {
    struct Case {
        const char* legend;
        std::string line;
        int status;
        int part;
    };
    const Case cases[] = {
        {"block number and part", Framed("PQXN,R,DBG,104,12,107,2,,,,"), 12, 2},
        {"all four codes empty", Framed("PQXN,R,DBG,,,,,,,,"), -1, -1},
        {"same code twice: the later wins", Framed("PDBG,104,3,104,4,,,,"), 4, -1},
        {"other codes are ignored", Framed("PDBG,105,3,,,,,,"), -1, -1},
        {"short form", Framed("PDBG,107,1,,,,,,"), -1, 1},
        {"large value arrives whole", Framed("PDBG,104,16777217,,,,,,"), 16777217, -1},
        {"a position sentence", Framed("GPGLL,5300.0000,N,00800.0000,E,120000.00,A,A"), -1, -1},
        {"bad check sum", "$PDBG,104,12,,,,,,*00\r\n", -1, -1},
        {"line starting with another character", "#" + Framed("PDBG,104,12,,,,,,").substr(1), -1,
         -1},
    };
    for (const auto& c : cases) {
        state.DeviceStatusCode = -1;
        state.DevicePartCode = -1;
        engine.ConsumeSentence(c.line.c_str());
        EXPECT_EQ(state.DeviceStatusCode, c.status) << c.legend;
        EXPECT_EQ(state.DevicePartCode, c.part) << c.legend;
    }
}

TEST_F(DeviceCommandsTest, LineLimitIsEightyTwoCharactersWithLineEnd) {
    // Leading zeros pad the value without changing it.
    auto padded = [](std::size_t total) {
        std::string body = "PDBG,104,12,,,,,,";
        while (Framed(body).size() < total) {
            body.insert(9, "0");
        }
        return Framed(body);
    };
    const std::string fits = padded(82);
    const std::string tooLong = padded(83);
    ASSERT_EQ(fits.size(), 82u);
    ASSERT_EQ(tooLong.size(), 83u);
    engine.ConsumeSentence(tooLong.c_str());
    EXPECT_EQ(state.DeviceStatusCode, -1);
    engine.ConsumeSentence(fits.c_str());
    EXPECT_EQ(state.DeviceStatusCode, 12);
}

TEST_F(DeviceCommandsTest, ItemsAreTakenOnce) {
    engine.ConsumeSentence(Framed("PDBG,104,12,,,,,,").c_str());
    state.DeviceStatusCode = 5;
    engine.ConsumeSentence(Framed("PTPS,040,X").c_str());
    EXPECT_EQ(state.DeviceStatusCode, 5);
}

}  // namespace
}  // namespace tideload
