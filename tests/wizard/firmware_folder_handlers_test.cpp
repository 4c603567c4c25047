// The firmware folder on the start page: the chooser, a folder dropped or
// named, the remembered folder, and the check that tells what was found.

#include <string>
#include <vector>

#include "support/firmware_folder.h"
#include "wizard_fixture.h"

namespace tideload::test {
namespace {

// The window's chooser and setting, as a script: the chooser answers with
// `answer`, the setting keeps what it is given unless `refusal` is set.
class ScriptedFolderHost : public FolderHost {
  public:
    std::string AskFolder(std::string_view title, std::string_view start) override {
        asked.push_back(std::string(title) + " at " + std::string(start));
        return answer;
    }
    std::string RememberedFolder() override { return remembered; }
    std::string RememberFolder(std::string_view folder) override {
        if (refusal.empty()) {
            remembered = folder;
        }
        return refusal;
    }

    std::string answer;
    std::string remembered;
    std::string refusal;
    std::vector<std::string> asked;
};

class FirmwareFolderFormTest : public WizardTest {
  protected:
    FirmwareFolderFormTest() { package.InstallUsablePackage(); }

    const std::string& Shown() const { return form->StaticTextFirmwarePackage.Caption(); }

    FirmwareFolder package{"tideload-package-"};
    FirmwareFolder empty{"tideload-empty-"};
    ScriptedFolderHost host;
};

TEST_F(FirmwareFolderFormTest, TheChooserShowsOnlyWhenTheWindowOffersOne) {
    EXPECT_FALSE(form->BevelFirmwareFolder.Visible());
    form->SetFolderHost(&host);
    EXPECT_TRUE(form->BevelFirmwareFolder.Visible());
    EXPECT_TRUE(form->SpeedButtonFirmwareFolder.Visible());
    EXPECT_EQ(form->SpeedButtonFirmwareFolder.Caption(), "Firmware folder...");
}

TEST_F(FirmwareFolderFormTest, WithoutAPackageTheStartPageSaysWhereItLooked) {
    form->SetFolderHost(&host);
    form->FindFirmwarePackage(empty.Folder());
    EXPECT_EQ(form->ProgramFolder, empty.Folder());
    EXPECT_EQ(Shown(), "Firmware folder: " + empty.Folder() +
                           "\nNo Bin/Firmware.csv (No such file or directory). Choose the folder "
                           "that holds Bin.");
    EXPECT_EQ(form->StaticTextFirmwarePackage.Font().Color, clMaroon);
}

TEST_F(FirmwareFolderFormTest, TheRememberedFolderIsUsedWhenNoneIsNamed) {
    host.remembered = package.Folder();
    form->SetFolderHost(&host);
    form->FindFirmwarePackage("");
    EXPECT_EQ(form->ProgramFolder, package.Folder());
    EXPECT_EQ(form->FirmwareFolderInUse().source, FolderSource::Remembered);
    EXPECT_EQ(Shown(),
              "Firmware folder: " + package.Folder() + "\nFound firmware V2.4.1, kernel K2.4.1.");
    EXPECT_EQ(form->StaticTextFirmwarePackage.Font().Color, clNavy);

    // A folder argument comes first and is not remembered.
    const FirmwareFolder other{"tideload-other-"};
    other.InstallUsablePackage();
    form->FindFirmwarePackage(other.Folder());
    EXPECT_EQ(form->ProgramFolder, other.Folder());
    EXPECT_EQ(host.remembered, package.Folder());
}

TEST_F(FirmwareFolderFormTest, AChosenFolderIsCheckedTakenAndRemembered) {
    form->SetFolderHost(&host);
    form->FindFirmwarePackage(empty.Folder());
    // The Bin folder itself is chosen: the package is its parent.
    host.answer = package.Folder() + "Bin";
    form->SpeedButtonFirmwareFolder.Click();
    EXPECT_EQ(host.asked, (std::vector<std::string>{"Firmware folder at " + empty.Folder()}));
    EXPECT_EQ(form->ProgramFolder, package.Folder());
    EXPECT_EQ(host.remembered, package.Folder());
    EXPECT_EQ(Shown(),
              "Firmware folder: " + package.Folder() + "\nFound firmware V2.4.1, kernel K2.4.1.");
    EXPECT_TRUE(platform.Entries().empty());
}

TEST_F(FirmwareFolderFormTest, CancellingTheChooserChangesNothing) {
    form->SetFolderHost(&host);
    form->FindFirmwarePackage(package.Folder());
    const std::string before = Shown();
    host.answer = "";
    form->SpeedButtonFirmwareFolder.Click();
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(form->ProgramFolder, package.Folder());
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(host.remembered, "");
}

TEST_F(FirmwareFolderFormTest, AFolderWithoutAPackageIsTakenButNotRemembered) {
    host.remembered = package.Folder();
    form->SetFolderHost(&host);
    host.answer = empty.Folder();
    form->SpeedButtonFirmwareFolder.Click();
    EXPECT_EQ(form->ProgramFolder, empty.Folder());
    EXPECT_EQ(host.remembered, package.Folder());
    EXPECT_NE(Shown().find("No Bin/Firmware.csv"), std::string::npos) << Shown();
}

TEST_F(FirmwareFolderFormTest, ASettingThatCannotBeKeptIsTold) {
    form->SetFolderHost(&host);
    host.refusal = "RegSetKeyValueW HKCU\\Software\\tideload: Access is denied.";
    ASSERT_TRUE(form->FirmwareFolderChosen(package.Folder()));
    EXPECT_EQ(form->ProgramFolder, package.Folder());
    ASSERT_NE(LastBox(), nullptr);
    EXPECT_EQ(LastBox()->text,
              "The firmware folder could not be remembered.\nRegSetKeyValueW "
              "HKCU\\Software\\tideload: Access is denied.");
    EXPECT_EQ(LastBox()->caption, "Warning");
}

// Images are loaded once the device is identified: the folder stays as it
// was for the whole run.
TEST_F(FirmwareFolderFormTest, NoFolderIsTakenWhileARunIsOn) {
    form->SetFolderHost(&host);
    form->FindFirmwarePackage(package.Folder());
    EXPECT_TRUE(form->AcceptsFirmwareFolder());
    form->SpeedButtonStart.Click();
    EXPECT_FALSE(form->AcceptsFirmwareFolder());
    EXPECT_FALSE(form->FirmwareFolderChosen(empty.Folder()));
    EXPECT_EQ(form->ProgramFolder, package.Folder());

    form->SpeedButtonCancel.Click();
    EXPECT_TRUE(form->AcceptsFirmwareFolder());
    EXPECT_TRUE(form->FirmwareFolderChosen(empty.Folder()));
    EXPECT_EQ(form->ProgramFolder, empty.Folder());
}

TEST_F(FirmwareFolderFormTest, TheOtherEditionChecksItsOwnImages) {
    const FirmwareFolder firmwareOnly{"tideload-firmware-only-"};
    firmwareOnly.InstallImage("App_700.SBIN", std::vector<std::uint8_t>(300, 1));
    firmwareOnly.InstallImage("App_702.SBIN", std::vector<std::uint8_t>(300, 2));
    firmwareOnly.InstallCatalogue("Bin\\App_700.SBIN,K2.4.1\nBin\\App_702.SBIN,V2.4.1\n");
    form->FindFirmwarePackage(firmwareOnly.Folder());
    EXPECT_TRUE(form->FirmwareFolderInUse().check.Usable());

    form->StaticTextStartTitle.DblClick();
    EXPECT_EQ(Shown(), "Firmware folder: " + firmwareOnly.Folder() +
                           "\nNo Bin/App_700_0.SBIN (No such file or directory). Choose the folder "
                           "that holds Bin.");
    EXPECT_EQ(form->ProgramFolder, firmwareOnly.Folder());
    form->StaticTextStartTitle.DblClick();
    EXPECT_EQ(Shown(), "Firmware folder: " + firmwareOnly.Folder() +
                           "\nFound firmware V2.4.1, kernel K2.4.1 (1 of 4 application images).");
}

}  // namespace
}  // namespace tideload::test
