#include "wizard_fixture.h"

namespace tideload::test {
namespace {

class Form1Test : public WizardTest {};

TEST_F(Form1Test, StartsOnTheStartPageWithTheDesignedWindow) {
    EXPECT_EQ(Form1, form.get());
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    for (TTabSheet* sheet : form->PageControlFirmwareUpgradeStage.Pages()) {
        EXPECT_FALSE(sheet->TabVisible()) << sheet->Name();
    }
    EXPECT_EQ(form->PageControlDetectComPortMode.ActivePage(), &form->TabSheetManualDetectComPort);
    EXPECT_TRUE(form->RadioButtonConnectionModeManual.Checked());
    EXPECT_FALSE(form->RadioButtonConnectionModeAuto.Checked());
    EXPECT_EQ(form->Width(), 552);
    EXPECT_EQ(form->Height(), 430);
    EXPECT_EQ(form->Color(), clSkyBlue);
    EXPECT_FALSE(form->StatusBar1.Visible());
    ASSERT_EQ(form->StatusBar1.Panels().size(), 4u);
    EXPECT_EQ(form->StatusBar1.Panels()[0].Text, "Disconnect");
    EXPECT_FALSE(form->SpeedButtonFrmUpgFinish.Enabled());
    EXPECT_FALSE(form->SpeedButtonFrmVerWantToContinueYes.Visible());
    EXPECT_FALSE(form->lbl2ndAISUpgradeStatus.Visible());
    EXPECT_EQ(form->LabelProgressPersent.Caption(), "0%");
    EXPECT_EQ(form->OpenPort.Caption(), "Continue");
    EXPECT_EQ(form->OpenPort.GroupIndex(), 101);
    EXPECT_TRUE(form->OpenPort.AllowAllUp());
}

TEST_F(Form1Test, StartsWithTheWizardStateAtRest) {
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->StageTicks, 0);
    EXPECT_EQ(form->ConnectionActive, 0);
    EXPECT_EQ(form->DeviceIdentified, 0);
    EXPECT_EQ(form->ContinueAnswer, -1);
    EXPECT_EQ(form->DeviceStatusCode, -1);
    EXPECT_EQ(form->DevicePartCode, -1);
    EXPECT_EQ(form->PortRefreshPending, 1);
    EXPECT_EQ(form->PresentPortCount, 0);
    EXPECT_EQ(form->AvailablePortCount, 0);
    EXPECT_EQ(form->TextConnecting, "Connecting...");
    EXPECT_EQ(form->TextConnected, "Connected...");
    EXPECT_EQ(form->TextDisconnect, "Disconnect...");
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Port().BaudRate(), TBaudRate::br115200);
    EXPECT_FALSE(form->ProgramFolder.empty());
    EXPECT_EQ(form->ProgramFolder.back(), '/');
}

TEST_F(Form1Test, BaudBoxHoldsOnlyTheOneRateSelected) {
    EXPECT_EQ(form->cbxBaudRate.Items(), std::vector<std::string>{"115200"});
    EXPECT_EQ(form->cbxBaudRate.ItemIndex(), 0);
    EXPECT_EQ(form->cbxBaudRate.Text(), "115200");
}

TEST_F(Form1Test, TimersRunAtTheirIntervals) {
    EXPECT_TRUE(form->Timer1.Enabled());
    EXPECT_EQ(form->Timer1.Interval(), 1000);
    EXPECT_TRUE(form->TimerUpgrade.Enabled());
    EXPECT_EQ(form->TimerUpgrade.Interval(), 100);
    EXPECT_FALSE(form->TimerConnection.Enabled());
    EXPECT_EQ(form->TimerConnection.Interval(), 200);
}

TEST_F(Form1Test, FirmwareEditionTitles) {
    EXPECT_EQ(form->BootloaderEdition, 0);
    EXPECT_EQ(form->Caption(), "Zelkor AIS Class A Firmware Upgrade");
    EXPECT_EQ(application.Title(), "Zelkor AIS Class A Firmware Upgrade");
    EXPECT_EQ(form->StaticTextTitle.Caption(), "Welcome to Zelkor AIS Firmware Upgrade");
    EXPECT_EQ(form->StaticTextStartTitle.Caption(),
              "Please check below items before starting Zelkor AIS Firmware Upgrade:");
    EXPECT_EQ(form->LabelZelkorWeb.Caption(), TIDELOAD_MAKER_URL);
    EXPECT_EQ(form->ImageLogo.FrameIndex(), 0);
}

class BootloaderForm1Test : public WizardTest {
  protected:
    BootloaderForm1Test() : WizardTest(EditionBootloader) {}
};

TEST_F(BootloaderForm1Test, BootloaderEditionTitles) {
    EXPECT_EQ(form->BootloaderEdition, 1);
    EXPECT_EQ(form->Caption(), "Zelkor AIS Class A Bootloader Upgrade");
    EXPECT_EQ(form->StaticTextTitle.Caption(), "Welcome to Zelkor AIS Bootloader Upgrade");
    EXPECT_EQ(form->StaticTextStartTitle.Caption(),
              "Please check below items before starting Zelkor AIS Firmware Upgrade:");
}

TEST_F(Form1Test, ClockIsWrittenIntoTheHiddenStatusBar) {
    platform.clock = TLocalDateTime{2025, 3, 9, 7, 5, 1};
    Tick();
    EXPECT_EQ(form->StatusBar1.Panels()[1].Text, "2025/03/09 07:05:01");
    EXPECT_EQ(form->StageTicks, 1);
}

TEST_F(Form1Test, SetProgressMovesBarAndPercent) {
    form->SetProgress(42);
    EXPECT_EQ(form->ProgressBar2.Position(), 42);
    EXPECT_EQ(form->LabelProgressPersent.Caption(), "42%");
}

TEST_F(Form1Test, ResetUpgradeStateLeavesPageStatusCodeAndVersionsAlone) {
    form->SpeedButtonStart.Click();
    form->DeviceStatusCode = 12;
    std::snprintf(form->CurrentVersion, sizeof form->CurrentVersion, "V1");
    form->Stage = StageTransfer;
    form->TransferActive = 1;
    form->DevicePartCode = 2;
    form->ContinueAnswer = 99;
    form->lblUpgradeStatus.SetFontColor(clRed);
    form->SpeedButtonFrmUpgFinish.SetEnabled(true);

    form->ResetUpgradeState();
    EXPECT_EQ(form->Stage, StageIdle);
    EXPECT_EQ(form->TransferActive, 0);
    EXPECT_EQ(form->DevicePartCode, -1);
    EXPECT_EQ(form->ContinueAnswer, -1);
    EXPECT_EQ(form->lblUpgradeStatus.Font().Color, clBlack);
    EXPECT_FALSE(form->SpeedButtonFrmUpgFinish.Enabled());
    EXPECT_EQ(form->DeviceStatusCode, 12);
    EXPECT_STREQ(form->CurrentVersion, "V1");
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetConnectDevice);
}

TEST_F(Form1Test, ExitCancelledLeavesARunningConnectionAlone) {
    StartManual(device.Path());
    Tick(2);
    platform.ScriptAnswer(TModalResult::Cancel);
    form->Close();

    const auto* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text, "Are you sure to exit?");
    EXPECT_EQ(box->caption, "Exit!     ");
    EXPECT_EQ(box->buttons, TMsgButtons::OkCancel);
    EXPECT_EQ(box->icon, TMsgIcon::Warning);
    EXPECT_FALSE(form->Closed());
    EXPECT_FALSE(application.Terminated());
    EXPECT_TRUE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageConnecting);
    EXPECT_EQ(form->ConnectionActive, 1);
    Tick();
    EXPECT_EQ(form->StageTicks, 4);
}

TEST_F(Form1Test, ExitConfirmedClosesThePortAndEndsTheApplication) {
    StartManual(device.Path());
    platform.ScriptAnswer(TModalResult::Ok);
    form->Close();
    EXPECT_TRUE(form->Closed());
    EXPECT_TRUE(application.Terminated());
    EXPECT_FALSE(form->Port().Connected());
}

TEST_F(Form1Test, EveryControlHasItsName) {
    std::vector<const TControl*> pending{form.get()};
    std::size_t count = 0;
    while (!pending.empty()) {
        const TControl* control = pending.back();
        pending.pop_back();
        EXPECT_FALSE(control->Name().empty());
        ++count;
        pending.insert(pending.end(), control->Children().begin(), control->Children().end());
    }
    EXPECT_GT(count, 90u);
}

}  // namespace
}  // namespace tideload::test
