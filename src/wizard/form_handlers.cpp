#include "wizard/form1.h"
#include "wizard/support_log_text.h"

namespace tideload {

void TForm1::SpeedButtonStartClick(TObject*) {
    ResetUpgradeState();
    AdvancePage();
}

void TForm1::SpeedButtonCancelClick(TObject*) {
    AbortUpgrade();
}

void TForm1::SpeedButtonFrmVerWantToContinueYesClick(TObject*) {
    ContinueAnswer = AnswerYes;
    engine_.Record().answer = "yes";
    engine_.ConsumeDeviceLine(nullptr);
}

void TForm1::SpeedButtonFrmVerWantToContinueNoClick(TObject*) {
    ContinueAnswer = AnswerNo;
    engine_.Record().answer = "no";
    engine_.ConsumeDeviceLine(nullptr);
}

void TForm1::SpeedButtonFrmUpgFinishClick(TObject*) {
    engine_.EndConfirmation();
    AbortUpgrade();
    PageControlFirmwareUpgradeStage.SetActivePage(&TabSheetStart);
}

void TForm1::SpeedButtonExitClick(TObject*) {
    Close();
}

void TForm1::ImageLogoClick(TObject*) {
    Application().Host().OpenUrl(TIDELOAD_MAKER_URL);
}

void TForm1::SaveLogClick(TObject*) {
    const std::string path =
        Application().Host().AskSaveFileName("Save log", SupportLogFileName(Record()));
    if (path.empty()) {
        return;
    }
    std::string error;
    if (!WriteWholeFile(path, SupportLogText(Record(), lines_), error)) {
        ShowError("The log could not be saved.\n" + error, "Error");
    }
}

void TForm1::StaticTextStartTitleDblClick(TObject*) {
    BootloaderEdition = static_cast<std::uint8_t>(1 - BootloaderEdition);
    ShowEditionTitles();
    // The other edition needs other images of the package.
    FirmwareFolderChoice recheck = firmware_;
    recheck.check = CheckFirmwarePackage(recheck.folder, BootloaderEdition);
    ShowFirmwareFolder(std::move(recheck));
}

}  // namespace tideload
