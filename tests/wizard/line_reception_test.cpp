#include "wizard_fixture.h"

#include <algorithm>
#include <vector>

namespace tideload::test {
namespace {

class LineReceptionTest : public WizardTest {
  protected:
    void SetUp() override {
        StartManual(device.Path());
        ASSERT_EQ(form->Stage, StageConnecting);
    }
    std::vector<std::string> LoggedLines() const { return form->MemoRX.Lines(); }
};

const std::string Marker = "[END OF STATIC DATA]";

// Pads the marker with letters to `length` characters.
std::string MarkerLine(std::size_t length) {
    return Marker + std::string(length - Marker.size(), 'x');
}

struct LineCase {
    const char* legend;
    std::string wire;
    std::vector<std::string> logged;
    bool identifies;
};

void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.legend;
}

class LineCases : public LineReceptionTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineCases, LogsEveryLineAndPassesOnlyAcceptableOnes) {
    const LineCase& c = GetParam();
    DeviceSays(c.wire);
    EXPECT_EQ(LoggedLines(), c.logged);
    EXPECT_EQ(form->DeviceIdentified, c.identifies ? 1 : 0);
    EXPECT_TRUE(form->RxLine.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineCases,
    ::testing::Values(
        LineCase{"marker ended by CR LF", Marker + "\r\n", {Marker}, true},
        LineCase{"bare LF ends a line", Marker + "\n", {Marker}, true},
        LineCase{"82 characters are passed on", MarkerLine(82) + "\r\n", {MarkerLine(82)}, true},
        LineCase{"83 characters are logged and dropped",
                 MarkerLine(83) + "\r\n",
                 {MarkerLine(83)},
                 false},
        LineCase{"CR CR LF gives an empty line", "\r\r\n", {""}, false},
        LineCase{
            "NUL bytes vanish", std::string("[END OF \0STATIC DATA]\0\r\n", 25), {Marker}, true},
        LineCase{"the marker beside $GP does not count",
                 "$GPGGA " + Marker + "\r\n",
                 {"$GPGGA " + Marker},
                 false},
        LineCase{"the marker beside !AI does not count",
                 "!AIVDM " + Marker + "\r\n",
                 {"!AIVDM " + Marker},
                 false},
        LineCase{"bytes above 0x7F are logged as the Latin-1 characters they are",
                 "\xB0\xFF" + Marker + "\r\n",
                 {"\xC2\xB0\xC3\xBF" + Marker},
                 true},
        LineCase{"several lines in one delivery",
                 "abc\r\n" + Marker + "\r\nxyz\r\n",
                 {"abc", Marker, "xyz"},
                 true}),
    [](const ::testing::TestParamInfo<LineCase>& param) {
        return "Case" + std::to_string(param.index);
    });

TEST_F(LineReceptionTest, LineSplitAcrossDeliveriesIsJoined) {
    ASSERT_TRUE(device.Write("[END OF "));
    ASSERT_TRUE(PumpUntil([&] { return form->RxLine == "[END OF "; }));
    EXPECT_TRUE(LoggedLines().empty());
    EXPECT_EQ(form->DeviceIdentified, 0);

    DeviceSays("STATIC DATA]\r\n");
    EXPECT_EQ(LoggedLines(), std::vector<std::string>{Marker});
    EXPECT_EQ(form->DeviceIdentified, 1);
}

TEST_F(LineReceptionTest, IdentificationCountsOnlyWhileConnecting) {
    form->Stage = StageReadInfo;
    DeviceSays(Marker + "\r\n");
    EXPECT_EQ(form->DeviceIdentified, 0);
}

TEST_F(LineReceptionTest, IdentificationRemembersTheTickAndFillsTheBar) {
    Tick(6);
    DeviceSays(Marker + "\r\n");
    EXPECT_EQ(form->IdentifiedTick, 7);
    EXPECT_EQ(form->ProgressBar2.Position(), 100);
    EXPECT_EQ(form->LabelProgressPersent.Caption(), "100%");
}

TEST_F(LineReceptionTest, EndlessLineStaysBoundedAndIsDropped) {
    const std::string chunk(4000, 'a');
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(device.Write(chunk));
        const std::size_t expected =
            std::min<std::size_t>(TForm1::RxLineCapacity, chunk.size() * (i + 1));
        ASSERT_TRUE(PumpUntil([&] { return form->RxLine.size() == expected; }));
    }
    DeviceSays(Marker + "\r\n");
    ASSERT_EQ(LoggedLines().size(), 1u);
    EXPECT_EQ(LoggedLines()[0].size(), TForm1::RxLineCapacity);
    EXPECT_EQ(form->DeviceIdentified, 0);

    DeviceSays(Marker + "\r\n");
    EXPECT_EQ(form->DeviceIdentified, 1) << "the next line is whole again";
}

TEST_F(LineReceptionTest, LargeDeliveryIsReadCompletely) {
    std::string wire;
    for (int i = 0; i < 300; ++i) {
        wire += "$GPTXT,01,01,02,line " + std::to_string(i) + "*00\r\n";
    }
    wire += Marker + "\r\n";
    ASSERT_GT(wire.size(), 5000u);
    DeviceSays(wire);
    EXPECT_EQ(LoggedLines().size(), 301u);
    EXPECT_EQ(LoggedLines().back(), Marker);
    EXPECT_EQ(form->DeviceIdentified, 1);
}

// The identity block of the device, as the engine's collector reads it.
std::string IdentityBlock(const char* serialNumber) {
    return std::string("[STATIC DATA]\r\nFirmware V1.0\r\nS/N:(") + serialNumber +
           ")\r\n[ClassA]=1\r\n[MKD]Language=1,2,3,6\r\n[DEVICE DATA END]\r\n";
}

TEST_F(LineReceptionTest, DeviceLinesReachTheEngineOnTheVersionPage) {
    DeviceSays(Marker + "\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    DeviceSays(IdentityBlock("AB123"));
    EXPECT_EQ(form->Stage, StageVerifyInfo) << "the first reading moves the engine on";
}

TEST_F(LineReceptionTest, EngineAbortInsideReceptionClosesThePortWithoutHanging) {
    DeviceSays(Marker + "\r\n");
    Tick(2);
    DeviceSays(IdentityBlock("AB123"));
    ASSERT_EQ(form->Stage, StageVerifyInfo);

    // No two readings in a row agree: the third ends the run.
    ASSERT_TRUE(device.Write(IdentityBlock("ZZ999") + IdentityBlock("AB123")));
    ASSERT_TRUE(PumpUntil([&] { return form->Stage == StageIdle; }));
    EXPECT_EQ(platform.BoxTexts(), std::vector<std::string>{"Invalid hardware identification!"});
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
}

TEST_F(LineReceptionTest, SendTextWritesToTheOpenPort) {
    const std::uint8_t bytes[] = {'$', 'A', '\r', '\n', 0x00, 0xFF};
    EXPECT_TRUE(form->SendText(bytes, sizeof bytes));
    EXPECT_EQ(device.Received(), std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    EXPECT_TRUE(form->MemoTX.Lines().empty()) << "sending does not log";
}

TEST_F(LineReceptionTest, TextThePortTakesOnlyInPartIsAFailedSend) {
    // The fastest rate keeps the port's write time limit short.
    form->Comm->SetBaudRate(TBaudRate::br256000);
    const std::size_t filler = device.FillTowardsMaster();
    const std::vector<std::uint8_t> text(8192, 'z');
    EXPECT_FALSE(form->SendText(text.data(), static_cast<int>(text.size())));
    const std::string arrived = device.Received();
    EXPECT_EQ(arrived.size() - std::count(arrived.begin(), arrived.end(), 'z'), filler);
    const auto part = static_cast<std::size_t>(std::count(arrived.begin(), arrived.end(), 'z'));
    EXPECT_GT(part, 0u) << "the port took none of the text";
    EXPECT_LT(part, text.size());
}

// A device that goes away once it has been found ends the run at once, with
// the stall watch's message and the port closed; no timer tick is needed.
class HangUpTest : public LineReceptionTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(HangUpTest, EndsTheRunAtOnce) {
    DeviceSays(Marker + "\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    form->Stage = GetParam();

    device.CloseMaster();
    ASSERT_TRUE(
        PumpUntil([&] { return form->Stage == StageIdle; }, std::chrono::milliseconds(1000)));
    ASSERT_EQ(platform.BoxTexts().size(), 1u);
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Please check the RS-232 cableline is serviceable.");
    EXPECT_EQ(box->caption, "Error");
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
}

INSTANTIATE_TEST_SUITE_P(Stages, HangUpTest,
                         ::testing::Values(StageReadInfo, StageVerifyInfo, StageTransfer,
                                           StageProgramming),
                         [](const ::testing::TestParamInfo<std::int32_t>& param) {
                             return "Stage" + std::to_string(param.param);
                         });

// A write that finds the line gone during the transfer is no failed send:
// the run ends at the next upgrade tick, with the lost line's words and the
// failing call in the record, never with the engine's send failure.
TEST_F(LineReceptionTest, AWriteThatFindsTheLineGoneEndsTheRunAsALostLine) {
    DeviceSays(Marker + "\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    form->Stage = StageTransfer;
    // No hand-over runs meanwhile: the write, not the hang-up, finds the loss.
    device.ReleaseSlave();
    device.CloseMaster();
    const std::uint8_t block[4] = {0x55, 0xAA, 0x00, 0xFF};
    EXPECT_TRUE(form->SendText(block, 4));
    EXPECT_EQ(form->Port().LastTransferError(), EIO);
    EXPECT_TRUE(platform.BoxTexts().empty()) << "told from the tick, not inside the send";

    form->TimerUpgrade.Tick();
    EXPECT_EQ(platform.BoxTexts(),
              std::vector<std::string>{"Please check the RS-232 cableline is serviceable."});
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Record().portFailure.call, "write");
    EXPECT_EQ(form->Record().portFailure.code, EIO);
}

// Before the device is found, a lost write is a failed send, as any: the
// connection's own limits apply.
TEST_F(LineReceptionTest, AWriteThatFindsTheLineGoneWhileConnectingIsAFailedSend) {
    device.ReleaseSlave();
    device.CloseMaster();
    const std::uint8_t block[1] = {0x55};
    EXPECT_FALSE(form->SendText(block, 1));
    form->TimerUpgrade.Tick();
    EXPECT_TRUE(platform.BoxTexts().empty());
    EXPECT_EQ(form->Stage, StageConnecting);
}

struct RemovalCase {
    const char* legend;
    std::int32_t stage;
    bool removesOpenPort;  // else another port ("ttyUSB7")
    bool lost;
};

void PrintTo(const RemovalCase& c, std::ostream* out) {
    *out << c.legend;
}

// The system reports a port removed: the run on that port ends at once
// with the lost line's words, without a tick; another port's removal only
// has the lists rebuilt.
class RemovalTest : public LineReceptionTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalTest, TheRunOnTheRemovedPortEndsAtOnce) {
    const RemovalCase& c = GetParam();
    DeviceSays(Marker + "\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    form->Stage = c.stage;
    form->PortRefreshPending = 0;

    form->PortRemoved(c.removesOpenPort ? device.Path() : "ttyUSB7");
    EXPECT_EQ(form->PortRefreshPending, 1);
    if (!c.lost) {
        EXPECT_TRUE(platform.BoxTexts().empty());
        EXPECT_TRUE(form->Port().Connected());
        EXPECT_EQ(form->Stage, c.stage);
        return;
    }
    EXPECT_EQ(platform.BoxTexts(),
              std::vector<std::string>{"Please check the RS-232 cableline is serviceable."});
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    EXPECT_EQ(form->Record().portFailure.call, "udev remove");
    EXPECT_EQ(form->Record().portFailure.path, device.Path());
}

INSTANTIATE_TEST_SUITE_P(
    Removals, RemovalTest,
    ::testing::Values(RemovalCase{"the open port during the transfer", StageTransfer, true, true},
                      RemovalCase{"the open port while the device information is read",
                                  StageReadInfo, true, true},
                      RemovalCase{"another port during the transfer", StageTransfer, false, false},
                      RemovalCase{"the open port while connecting", StageConnecting, true, false}),
    [](const ::testing::TestParamInfo<RemovalCase>& param) {
        std::string name = param.param.legend;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A removal that does not name its port (a device interface went): the open
// port is asked, and a port whose device still answers goes on.
TEST_F(LineReceptionTest, AnUnnamedRemovalAsksTheOpenPort) {
    DeviceSays(Marker + "\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    form->PortRemoved("");
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageReadInfo);
    EXPECT_TRUE(platform.BoxTexts().empty());
}

TEST(LineReceptionClosedPort, SendTextAsksForThePortAndFails) {
    RecordingPlatform platform;
    TApplication application{platform};
    ListedPorts ports;
    TForm1 form(application, EditionFirmware, ports);
    const std::uint8_t bytes[] = {'x'};

    EXPECT_FALSE(form.SendText(bytes, 1));
    ASSERT_EQ(platform.Entries().size(), 1u);
    EXPECT_EQ(platform.Entries()[0].kind, RecordingPlatform::Kind::ShowMessage);
    EXPECT_EQ(platform.Entries()[0].text, "Please connect serial port first!");
}

}  // namespace
}  // namespace tideload::test
