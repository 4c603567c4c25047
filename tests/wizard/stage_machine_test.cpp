#include "support/device_status.h"
#include "support/firmware_folder.h"
#include "wizard_fixture.h"

namespace tideload::test {
namespace {

using Kind = RecordingPlatform::Kind;

class StageMachineTest : public WizardTest {};

TEST_F(StageMachineTest, StartShowsTheConnectPage) {
    form->SpeedButtonStart.Click();
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetConnectDevice);
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->StageTicks, 0);
}

TEST_F(StageMachineTest, PortThatDoesNotOpenIsReportedAtOnceAndRestoresTheButton) {
    StartManual("/dev/tideload-no-such-port");

    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Serial port open error! Please check!     ");
    EXPECT_EQ(box->caption, "Warning");
    EXPECT_EQ(box->icon, TMsgIcon::Error);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
    EXPECT_FALSE(form->OpenPort.Down());
    EXPECT_EQ(form->OpenPort.Tag(), 0);
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_TRUE(form->cbxComPort.Enabled());
    EXPECT_TRUE(form->RadioButtonConnectionModeAuto.Enabled());
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetConnectDevice);
}

TEST_F(StageMachineTest, ContinueOpensThePortAndShowsTheConnectingState) {
    StartManual(device.Path());

    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageConnecting);
    EXPECT_EQ(form->StageTicks, 1);
    EXPECT_EQ(form->ConnectionActive, 1);
    EXPECT_TRUE(form->TimerConnection.Enabled());
    EXPECT_TRUE(form->OpenPort.Down());
    EXPECT_EQ(form->OpenPort.Caption(), "Discontinue");
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "Serial Port Connection...");
    EXPECT_EQ(form->LabelConnectionStatus.Caption(), "Connecting...");
    EXPECT_FALSE(form->cbxComPort.Enabled());
    EXPECT_FALSE(form->cbxBaudRate.Enabled());
    EXPECT_FALSE(form->RadioButtonConnectionModeManual.Enabled());
    EXPECT_TRUE(platform.BoxTexts().empty());
}

TEST_F(StageMachineTest, SilentDeviceIsAskedOnTheRequestTicksAndTimesOutAtTick21) {
    StartManual(device.Path());
    EXPECT_EQ(RequestCount(device.Received()), 0) << "nothing is asked at tick 0";

    std::vector<int> requestTicks;
    for (int tick = 1; tick <= 20; ++tick) {
        ASSERT_EQ(form->StageTicks, tick);
        Tick();
        const int requests = RequestCount(device.Received(std::chrono::milliseconds(20)));
        ASSERT_LE(requests, 1) << "tick " << tick;
        if (requests == 1) {
            requestTicks.push_back(tick);
        }
        EXPECT_EQ(form->ProgressBar2.Position(), tick * 100 / 20);
    }
    EXPECT_EQ(requestTicks, (std::vector<int>{1, 2, 5, 6, 9, 10, 13, 14, 17, 18}));
    EXPECT_TRUE(platform.BoxTexts().empty());
    EXPECT_TRUE(form->Port().Connected());
    int logged = 0;
    for (const std::string& line : form->MemoTX.Lines()) {
        logged += RequestCount(line);
    }
    EXPECT_EQ(logged, 10) << "the transmit log is kept although it lies below the window";

    Tick();
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Serial port connection time out!");
    EXPECT_EQ(box->caption, "Error");
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
    EXPECT_FALSE(form->OpenPort.Down());

    Tick(5);
    EXPECT_EQ(platform.BoxTexts().size(), 1u) << "a stopped connection asks nothing more";
}

TEST_F(StageMachineTest, TicksDuringTheFailureBoxRunNoFurtherStep) {
    StartManual(device.Path());
    Tick(20);
    device.Received();
    int ticksDuringBox = 0;
    platform.WhileBoxOpen = [&](const RecordingPlatform::Entry&) {
        for (int i = 0; i < 3; ++i) {
            Tick();
            ++ticksDuringBox;
        }
    };
    Tick();
    EXPECT_EQ(ticksDuringBox, 3);
    EXPECT_EQ(platform.BoxTexts(), std::vector<std::string>{"Serial port connection time out!"});
    EXPECT_EQ(RequestCount(device.Received(std::chrono::milliseconds(20))), 0);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageIdle);
}

TEST_F(StageMachineTest, IdentificationMovesToTheVersionPageTwoTicksLater) {
    StartManual(device.Path());
    Tick(3);
    DeviceSays("[END OF STATIC DATA]\r\n");
    ASSERT_EQ(form->DeviceIdentified, 1);
    EXPECT_EQ(form->IdentifiedTick, 4);
    EXPECT_EQ(form->ProgressBar2.Position(), 100);

    Tick();
    EXPECT_EQ(form->Stage, StageConnecting) << "the identifying tick itself does not count";
    Tick();
    EXPECT_EQ(form->Stage, StageReadInfo);
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetFirmwareVersion);
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "Collecting device information. Please wait...");
    EXPECT_EQ(form->StageTicks, 1);
    EXPECT_EQ(form->ProgressBar2.Position(), 0);
}

TEST_F(StageMachineTest, IdentificationStopsTheRequests) {
    StartManual(device.Path());
    DeviceSays("[END OF STATIC DATA]\r\n");
    device.Received();
    Tick();
    EXPECT_EQ(RequestCount(device.Received(std::chrono::milliseconds(20))), 0);
}

TEST_F(StageMachineTest, VersionPageAsksAgainEveryFiveTicksAndGivesUpAfterTwenty) {
    StartManual(device.Path());
    DeviceSays("[END OF STATIC DATA]\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    device.Received();

    std::vector<int> requestTicks;
    for (int tick = 1; tick <= 20; ++tick) {
        ASSERT_EQ(form->StageTicks, tick);
        Tick();
        if (RequestCount(device.Received(std::chrono::milliseconds(20))) > 0) {
            requestTicks.push_back(tick);
        }
    }
    EXPECT_EQ(requestTicks, (std::vector<int>{5, 10, 15, 20}));
    EXPECT_TRUE(platform.BoxTexts().empty());

    Tick();
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Device information getting time out!     ");
    EXPECT_EQ(box->caption, "Error");
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    EXPECT_TRUE(form->RadioButtonConnectionModeManual.Checked());
    EXPECT_FALSE(form->Port().Connected());
}

TEST_F(StageMachineTest, VersionPageFillsFiveTicksAfterAcceptanceAndThenWaits) {
    StartManual(device.Path());
    DeviceSays("[END OF STATIC DATA]\r\n");
    Tick(2);
    ASSERT_EQ(form->Stage, StageReadInfo);
    form->Stage = StageVerifyInfo;
    form->DeviceInfoReady = 1;
    form->UpgradePlan = 4;
    std::snprintf(form->CurrentVersion, sizeof form->CurrentVersion, "V1.0");
    std::snprintf(form->NewVersion, sizeof form->NewVersion, "V2.0");

    Tick(4);
    EXPECT_FALSE(form->SpeedButtonFrmVerWantToContinueYes.Visible());
    Tick();
    EXPECT_TRUE(form->SpeedButtonFrmVerWantToContinueYes.Visible());
    EXPECT_TRUE(form->SpeedButtonFrmVerWantToContinueNo.Visible());
    EXPECT_TRUE(form->LabelFrmVerWantToContinue.Visible());
    EXPECT_EQ(form->LabelFrmVerOriginal1.Caption(), "V1.0");
    EXPECT_EQ(form->LabelFrmVerOriginal3.Caption(), "V1.0");
    EXPECT_EQ(form->LabelFrmVerNew1.Caption(), "V2.0");
    EXPECT_EQ(form->LabelFrmVerNew3.Caption(), "V2.0");
    EXPECT_TRUE(form->lbl2ndAISUpgradeStatus.Visible());
    EXPECT_EQ(form->UpgradePart, 1);
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "Check Bin File ... OK");
    EXPECT_EQ(form->ProgressBar2.Position(), 100);

    Tick(60);
    EXPECT_TRUE(platform.BoxTexts().empty()) << "the answer is awaited without a limit";
    EXPECT_EQ(form->Stage, StageVerifyInfo);
}

TEST_F(StageMachineTest, DiscontinueClosesThePortAndKeepsTheConnectPage) {
    StartManual(device.Path());
    Tick(2);
    form->OpenPort.Click();

    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
    EXPECT_FALSE(form->OpenPort.Down());
    EXPECT_EQ(form->LabelConnectionStatus.Caption(), "Disconnect...");
    EXPECT_TRUE(form->cbxComPort.Enabled());
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetConnectDevice);

    form->OpenPort.Click();
    EXPECT_TRUE(form->Port().Connected()) << "Continue works again after Discontinue";
}

TEST_F(StageMachineTest, CancelReturnsToTheStartPageInManualMode) {
    form->RadioButtonConnectionModeAuto.Click();
    form->RadioButtonConnectionModeManual.Click();
    StartManual(device.Path());
    Tick(2);
    form->SpeedButtonCancel.Click();

    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    EXPECT_TRUE(form->RadioButtonConnectionModeManual.Checked());
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_FALSE(form->TimerConnection.Enabled());
    EXPECT_EQ(form->ProgressBar2.Position(), 0);
}

TEST_F(StageMachineTest, EngineEndedRunIsClosedAtTheNextTick) {
    StartManual(device.Path());
    DeviceSays("[END OF STATIC DATA]\r\n");
    form->Stage = StageIdle;
    form->StageTicks = 0;
    form->lblUpgradeStatus.SetCaption("Incorrect block count! (3 -> 5)");

    Tick();
    EXPECT_EQ(form->lblUpgradeStatus.Caption(), "");
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->DeviceIdentified, 0);
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
}

class StallWatchTest : public WizardTest {
  protected:
    const TForm1& FormOf() const { return *form; }
    void EnterTransfer() {
        form->Stage = StageTransfer;
        form->BlockNumber = 7;
    }
    void TickUpgrade(int count) {
        for (int i = 0; i < count; ++i) {
            form->TimerUpgrade.Tick();
        }
    }
};

TEST_F(StallWatchTest, FiveHundredAndOneTicksWithoutANewBlockEndTheUpgrade) {
    EnterTransfer();
    TickUpgrade(1);
    TickUpgrade(500);
    EXPECT_TRUE(platform.BoxTexts().empty());
    EXPECT_EQ(form->Stage, StageTransfer);

    TickUpgrade(1);
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Please check the RS-232 cableline is serviceable.");
    EXPECT_EQ(box->caption, "Error");
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
}

TEST_F(StallWatchTest, NewBlockRestartsTheCount) {
    EnterTransfer();
    TickUpgrade(400);
    form->BlockNumber = 8;
    TickUpgrade(400);
    EXPECT_TRUE(platform.BoxTexts().empty());
    EXPECT_EQ(form->Stage, StageTransfer);
}

TEST_F(StallWatchTest, WatchesOnlyDuringTheTransfer) {
    form->Stage = StageVerifyInfo;
    form->BlockNumber = 3;
    TickUpgrade(600);
    form->Stage = StageProgramming;
    form->UpgradeFinished = 1;
    TickUpgrade(600);
    EXPECT_TRUE(platform.BoxTexts().empty());
}

// The test plays the device line by line, up to the point where it writes
// its flash: the end block of a kernel of three blocks is in flight.
class ProgrammingWatchTest : public StallWatchTest {
  protected:
    void ReachProgramming() {
        ASSERT_NO_FATAL_FAILURE(StartTransfer(package));
        for (int status = 0; status < 3; ++status) {
            DeviceSays(DeviceDbg(104, status));
        }
        ASSERT_EQ(form->BlockNumber, 3);
        ASSERT_TRUE(form->Engine().DeviceProgramming());
    }

    FirmwareFolder package;
};

// Erasing and programming take the device's own time: no block moves, the
// stall watch waits, and past the programming limit the message says to
// leave the device powered, never to check the cable.
TEST_F(ProgrammingWatchTest, ProgrammingHasItsOwnLimitAndWords) {
    ReachProgramming();
    TickUpgrade(FormOf().ProgrammingLimitTicks);
    EXPECT_TRUE(platform.BoxTexts().empty());
    EXPECT_EQ(form->Stage, StageTransfer);
    EXPECT_EQ(form->StaticTextFrmUpgMessage1.Caption(),
              "Do not turn off or disconnect the device !");
    EXPECT_EQ(form->StaticTextFrmUpgMessage2.Caption(), "Programming for 180 s");

    TickUpgrade(1);
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, FormOf().ProgrammingTimeOutMessage);
    EXPECT_EQ(box->caption, "Warning");
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Engine().Outcome().firstBlockSent, true);
}

TEST_F(ProgrammingWatchTest, TheDevicesAnswerEndsTheWait) {
    ReachProgramming();
    TickUpgrade(1000);
    DeviceSays(DeviceDbg(104, 3));
    DeviceSays(DeviceDbg(104, -8889));
    TickUpgrade(700);
    EXPECT_TRUE(platform.BoxTexts().empty())
        << "the limit counts the whole programming, not a step";
    DeviceSays(DeviceDbg(104, -8888));
    // The wait for the application has a limit of its own.
    TickUpgrade(1000);
    EXPECT_TRUE(platform.BoxTexts().empty());
    EXPECT_EQ(form->UpgradePart, 2);
    EXPECT_EQ(form->lbl2ndAISUpgradeStatus.Caption(), "Programming AIS Kernel");
}

TEST_F(ProgrammingWatchTest, ALineLostWhileTheDeviceProgramsIsNoCableFault) {
    ReachProgramming();
    device.CloseMaster();
    ASSERT_TRUE(PumpUntil([&] { return form->Stage == StageIdle; }));
    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, FormOf().ProgrammingLostMessage);
    EXPECT_EQ(box->caption, "Warning");
}

}  // namespace
}  // namespace tideload::test
