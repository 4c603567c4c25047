#include "wizard/form1.h"

namespace tideload {

void TForm1::SetFolderHost(FolderHost* host) {
    folderHost_ = host;
    BevelFirmwareFolder.SetVisible(host != nullptr);
}

void TForm1::FindFirmwarePackage(std::string_view named) {
    const std::string remembered = folderHost_ != nullptr ? folderHost_->RememberedFolder() : "";
    ShowFirmwareFolder(ChooseFirmwareFolder(PackageFolderOf(named), PackageFolderOf(remembered),
                                            programFirmwareFolder_, BootloaderEdition));
}

bool TForm1::AcceptsFirmwareFolder() const {
    return PageControlFirmwareUpgradeStage.ActivePage() == &TabSheetStart && Stage == StageIdle &&
           ConnectionActive == 0;
}

bool TForm1::FirmwareFolderChosen(std::string_view folder) {
    if (!AcceptsFirmwareFolder()) {
        return false;
    }
    ShowFirmwareFolder(ChooseFirmwareFolder(PackageFolderOf(folder), "", "", BootloaderEdition));
    if (firmware_.check.Usable() && folderHost_ != nullptr) {
        const std::string error = folderHost_->RememberFolder(firmware_.folder);
        if (!error.empty()) {
            ShowError("The firmware folder could not be remembered.\n" + error, "Warning");
        }
    }
    return true;
}

void TForm1::SpeedButtonFirmwareFolderClick(TObject*) {
    if (folderHost_ == nullptr) {
        return;
    }
    const std::string folder = folderHost_->AskFolder("Firmware folder", firmware_.folder);
    if (!folder.empty()) {
        FirmwareFolderChosen(folder);
    }
}

void TForm1::ShowFirmwareFolder(FirmwareFolderChoice choice) {
    firmware_ = std::move(choice);
    ProgramFolder = firmware_.folder;
    StaticTextFirmwarePackage.SetCaption(FirmwareFolderText(firmware_, BootloaderEdition));
    StaticTextFirmwarePackage.SetFontColor(firmware_.check.Usable() ? clNavy : clMaroon);
}

}  // namespace tideload
