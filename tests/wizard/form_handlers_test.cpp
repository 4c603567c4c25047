#include "wizard_fixture.h"

namespace tideload::test {
namespace {

using Kind = RecordingPlatform::Kind;

class FormHandlersTest : public WizardTest {};

TEST_F(FormHandlersTest, LogoAndAddressOpenTheSameAddress) {
    form->ImageLogo.Click();
    form->LabelZelkorWeb.Click();
    ASSERT_EQ(platform.Entries().size(), 2u);
    for (const auto& entry : platform.Entries()) {
        EXPECT_EQ(entry.kind, Kind::OpenUrl);
        EXPECT_EQ(entry.text, TIDELOAD_MAKER_URL);
    }
}

TEST_F(FormHandlersTest, DoubleClickOnTheHeadingTogglesTheEdition) {
    form->StaticTextStartTitle.DblClick();
    EXPECT_EQ(form->BootloaderEdition, 1);
    EXPECT_EQ(form->Caption(), "Zelkor AIS Class A Bootloader Upgrade");
    EXPECT_EQ(application.Title(), "Zelkor AIS Class A Bootloader Upgrade");

    form->StaticTextStartTitle.DblClick();
    EXPECT_EQ(form->BootloaderEdition, 0);
    EXPECT_EQ(form->Caption(), "Zelkor AIS Class A Firmware Upgrade");
    EXPECT_EQ(form->StaticTextTitle.Caption(), "Welcome to Zelkor AIS Firmware Upgrade");
}

TEST_F(FormHandlersTest, ExitButtonsAskBeforeClosing) {
    platform.ScriptAnswer(TModalResult::Cancel);
    form->SpeedButtonExit1.Click();
    EXPECT_FALSE(form->Closed());
    form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareUpgrade);
    form->SpeedButtonExit.Click();
    EXPECT_TRUE(form->Closed());
    EXPECT_EQ(platform.BoxTexts(),
              (std::vector<std::string>{"Are you sure to exit?", "Are you sure to exit?"}));
}

TEST_F(FormHandlersTest, StartThenCancelReturnsToTheStartPage) {
    form->SpeedButtonStart.Click();
    ASSERT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetConnectDevice);
    form->SpeedButtonCancel.Click();
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    EXPECT_TRUE(form->RadioButtonConnectionModeManual.Checked());
    EXPECT_FALSE(form->Port().Connected());
}

TEST_F(FormHandlersTest, FinishEndsTheRunAndShowsTheStartPage) {
    StartManual(device.Path());
    form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareUpgrade);
    form->SpeedButtonFrmUpgFinish.SetEnabled(true);
    form->SpeedButtonFrmUpgFinish.Click();
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetStart);
    EXPECT_FALSE(form->Port().Connected());
    EXPECT_EQ(form->Stage, StageIdle);
}

TEST_F(FormHandlersTest, NoAnswerOnTheVersionPageIsRecorded) {
    form->ContinueAnswer = 99;
    form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareVersion);
    form->SpeedButtonFrmVerWantToContinueNo.SetVisible(true);
    form->SpeedButtonFrmVerWantToContinueNo.Click();
    EXPECT_EQ(form->ContinueAnswer, 0) << "no prepare step pending: the engine leaves the answer";
}

TEST_F(FormHandlersTest, YesAnswerOnTheVersionPageIsRecorded) {
    form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareVersion);
    form->SpeedButtonFrmVerWantToContinueYes.SetVisible(true);
    form->SpeedButtonFrmVerWantToContinueYes.Click();
    EXPECT_EQ(form->ContinueAnswer, 1);
}

TEST_F(FormHandlersTest, HiddenOrDisabledButtonsDoNotAct) {
    form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareVersion);
    form->SpeedButtonFrmVerWantToContinueYes.Click();
    EXPECT_EQ(form->ContinueAnswer, -1);
    form->PageControlFirmwareUpgradeStage.SetActivePage(&form->TabSheetFirmwareUpgrade);
    form->SpeedButtonFrmUpgFinish.Click();
    EXPECT_EQ(form->PageControlFirmwareUpgradeStage.ActivePage(), &form->TabSheetFirmwareUpgrade);
}

}  // namespace
}  // namespace tideload::test
