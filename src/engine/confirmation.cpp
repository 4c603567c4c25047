#include <cstdio>
#include <cstring>
#include <string>

#include "engine/text_copy.h"
#include "engine/upgrade_engine.h"

namespace tideload {

namespace {

constexpr Colour kNavy = 0x800000;
constexpr Colour kRed = 0x0000FF;

constexpr char kWaitingText[] = "Waiting for the restarted device to report its version... %d s";
constexpr char kOtherVersionText[] = "The device reports %s, but %s was installed.";
constexpr char kOtherVersionAdvice[] =
    "\nRun the upgrade again; if the device no longer starts, use the bootloader edition.";
constexpr char kNoAnswerText[] =
    "The device did not report its version after the upgrade: %s is not confirmed.";

// The text without the line end and blanks that a device line keeps.
void Trimmed(const char* text, char (&out)[80]) {
    CopyText(out, text);
    std::size_t length = std::strlen(out);
    while (length > 0 &&
           (out[length - 1] == '\n' || out[length - 1] == '\r' || out[length - 1] == ' ')) {
        out[--length] = '\0';
    }
}

}  // namespace

void UpgradeEngine::ConfirmationStep() {
    if (record_.outcome.confirmation != Confirmation::Waiting) {
        return;
    }
    ++confirmTicks_;
    if (confirmTicks_ > kConfirmTickLimit) {
        EndConfirmation();
        return;
    }
    char text[96];
    std::snprintf(text, sizeof text, kWaitingText, confirmTicks_);
    host_.SetUpgradeStatus(text);
    // A device that is still starting does not hear the request; ask again
    // until one is answered.
    if (confirmTicks_ % kConfirmRequestPeriod == 1 && !RequestDeviceInformation(kIdentityRequest)) {
        EndConfirmation();
    }
}

void UpgradeEngine::EndConfirmation() {
    if (record_.outcome.confirmation != Confirmation::Waiting) {
        return;
    }
    record_.outcome.confirmation = Confirmation::NoAnswer;
    char text[192];
    std::snprintf(text, sizeof text, kNoAnswerText, state_.NewVersion);
    host_.SetUpgradeStatusColour(kRed);
    host_.SetUpgradeStatus(text);
}

void UpgradeEngine::TakeConfirmation() {
    DeviceRecord& record = records_[1];
    ParseCollectedBlock(record);
    Trimmed(state_.BootloaderEdition == 0 ? record.firmware : state_.BootloaderVersions,
            record_.outcome.reportedVersion);
    char installed[80];
    Trimmed(state_.NewVersion, installed);
    char text[320];
    if (std::strcmp(record_.outcome.reportedVersion, installed) == 0) {
        record_.outcome.confirmation = Confirmation::Confirmed;
        std::snprintf(text, sizeof text, kConfirmedText, record_.outcome.reportedVersion);
        host_.SetUpgradeStatusColour(kNavy);
        host_.SetUpgradeStatus(text);
        return;
    }
    record_.outcome.confirmation = Confirmation::OtherVersion;
    std::snprintf(
        text, sizeof text, kOtherVersionText,
        record_.outcome.reportedVersion[0] != '\0' ? record_.outcome.reportedVersion : "no version",
        installed);
    host_.SetUpgradeStatusColour(kRed);
    host_.SetUpgradeStatus(text);
    host_.ShowError(std::string(text) + kOtherVersionAdvice, "Warning");
}

}  // namespace tideload
