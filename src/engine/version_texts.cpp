#include <string>

#include "engine/firmware_catalogue.h"
#include "engine/text_copy.h"
#include "engine/upgrade_engine.h"

namespace tideload {

bool UpgradeEngine::FillVersionTexts() {
    const DeviceRecord& first = records_[0];
    CopyText(state_.ImageName, first.applicationImage);
    state_.NewVersion[0] = '\0';
    bool found = false;
    if (state_.BootloaderEdition == 0) {
        found = LookupFirmwareVersion(state_.NewVersion, state_.ImageName, state_.ProgramFolder);
    } else {
        char kernel[80] = {};
        char application[80] = {};
        found = LookupFirmwareVersion(kernel, first.kernelImage, state_.ProgramFolder) &&
                LookupFirmwareVersion(application, first.applicationImage, state_.ProgramFolder);
        if (found) {
            const std::string joined = std::string(kernel) + ", " + application;
            CopyText(state_.NewVersion, joined.c_str());
        }
    }
    if (!found) {
        host_.SetUpgradeStatus("No firmware version is detected!");
        // The box names where the catalogue was looked for below the program's text.
        host_.ShowError("No firmware version is detected!     \nno " +
                            ImagePath("", kCatalogueName) + " in " + state_.ProgramFolder +
                            " or in the current folder",
                        "Error");
        return false;
    }
    CopyText(state_.CurrentVersion,
             state_.BootloaderEdition == 0 ? first.firmware : state_.BootloaderVersions);
    CutAt(state_.CurrentVersion, '\r');
    CutAt(state_.NewVersion, '\n');
    host_.SetSerialNumber(first.serialNumber);
    record_.currentVersion = state_.CurrentVersion;
    record_.newVersion = state_.NewVersion;
    return true;
}

}  // namespace tideload
