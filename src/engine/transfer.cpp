#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/firmware_catalogue.h"
#include "engine/upgrade_engine.h"

namespace tideload {

namespace {

constexpr char kNoFirmware[] = "No firmware is found or incorrect firmware!";
constexpr char kNoFirmwareBox[] = "No firmware is found or incorrect firmware!     ";
constexpr char kCheckSumBox[] =
    "Please check the RS-232 cableline is serviceable     \n"
    "or try to use another PC to upgrade your AIS         \n"
    "and try again.";

constexpr int kAnnouncements = 5;
constexpr std::int16_t kBlockCountItem = 103;
constexpr std::int16_t kPartItem = 107;
constexpr std::int16_t kByteSumCode = 40;
constexpr int kApplicationPause = 2000;

// Values of DeviceStatusCode that the engine writes itself.
constexpr std::int32_t kWaiting = -10;
constexpr std::int32_t kAnnounced = -1000;

constexpr char kEarlyProgrammed[] =
    "Firmware Upgrade Failure (the device reported -8888 before the check sum was sent)";
constexpr char kEarlyByteSumRequest[] =
    "Firmware Upgrade Failure (the device asked for the check sum at block %d of %d)";

constexpr int kKernelPart = 1;
constexpr int kApplicationPart = 2;

// Prepare results.
constexpr int kPrepareFailed = -1;
constexpr int kPrepareNotYet = 2;
constexpr int kTransferStarts = 11;
constexpr int kPrepared = 99;

constexpr std::int32_t kAwaitingAnswer = 99;

}  // namespace

bool UpgradeEngine::PrepareBranch() {
    switch (PrepareImage()) {
        case kPrepareFailed:
            host_.AbortUpgrade();
            return false;
        case kPrepareNotYet:
            state_.PreparePending = 1;
            return false;
        case kTransferStarts:
            state_.ContinueAnswer = -1;
            state_.Stage = StageTransfer;
            state_.TransferActive = 1;
            state_.PreparePending = 0;
            return true;
        default:
            return true;
    }
}

int UpgradeEngine::PrepareImage() {
    if (state_.ContinueAnswer == kAwaitingAnswer) {
        return kPrepared;
    }
    if (state_.ContinueAnswer == 1) {
        // Yes can come before the device's next line has let the kernel image
        // be opened and checked; there is then nothing sound to announce.
        if (!imageFile_.IsOpen() || !imagePrepared_) {
            RefuseMissingFirmware();
            return kPrepareFailed;
        }
        host_.AdvancePage();
        state_.BlockTotal = state_.BlockNumber;
        for (int i = 0; i < kAnnouncements; ++i) {
            SendDbgItem(kBlockCountItem, state_.BlockTotal);
        }
        std::fseek(imageFile_.get(), 0, SEEK_END);
        state_.ImageFileSize = static_cast<std::int32_t>(std::ftell(imageFile_.get()));
        std::rewind(imageFile_.get());
        imageAtEnd_ = false;
        state_.BlockNumber = 0;
        state_.DeviceStatusCode = kAnnounced;
        phase_ = TransferPhase::Announced;
        host_.SetUpgradeStatusColour(0x000000);
        return kTransferStarts;
    }
    if (state_.ContinueAnswer == 0) {
        CloseImage();
        return kPrepareFailed;
    }
    if (const int opened = OpenImagesForPart(); opened != 0) {
        return opened;
    }
    if (!ValidateImage()) {
        CloseImage();
        host_.ShowMessage("Invalid firmware upgrade BIN file format!");
        return kPrepareFailed;
    }
    if (!FillVersionTexts()) {
        CloseImage();
        return kPrepareFailed;
    }
    imagePrepared_ = true;
    state_.ContinueAnswer = state_.UpgradePart == kApplicationPart ? 1 : kAwaitingAnswer;
    return kPrepared;
}

// Opens the image of the part that the device asks for; 0 when it is open,
// otherwise the prepare result.
int UpgradeEngine::OpenImagesForPart() {
    const DeviceRecord& first = records_[0];
    if (state_.DevicePartCode == kKernelPart) {
        CloseImage();
        imageFile_ = UniqueFile(
            std::fopen(ImagePath(state_.ProgramFolder, first.kernelImage).c_str(), "rb"));
        // The application image is opened only to prove that the whole upgrade can be done.
        secondImageFile_ = UniqueFile(
            std::fopen(ImagePath(state_.ProgramFolder, first.applicationImage).c_str(), "rb"));
        const bool bothOpen = imageFile_.IsOpen() && secondImageFile_.IsOpen();
        secondImageFile_.Close();
        if (!bothOpen) {
            CloseImage();
            RefuseMissingFirmware();
            return kPrepareFailed;
        }
        state_.UpgradePart = kKernelPart;
        return 0;
    }
    if (state_.DevicePartCode == kApplicationPart) {
        CloseImage();
        imageFile_ = UniqueFile(
            std::fopen(ImagePath(state_.ProgramFolder, first.applicationImage).c_str(), "rb"));
        if (!imageFile_.IsOpen()) {
            RefuseMissingFirmware();
            return kPrepareFailed;
        }
        state_.ContinueAnswer = 1;
        state_.UpgradePart = kApplicationPart;
        host_.SetProgress(0);
        host_.Pause(kApplicationPause);
        return 0;
    }
    return kPrepareNotYet;
}

bool UpgradeEngine::ValidateImage() {
    const ImageCheck check = CheckImage(imageFile_.get());
    state_.BlockNumber = check.blockCount;
    state_.ImageByteSum = check.byteSum;
    if (!check.valid) {
        host_.SetUpgradeStatus(check.status);
    }
    return check.valid;
}

void UpgradeEngine::RefuseMissingFirmware() {
    host_.SetUpgradeStatus(kNoFirmware);
    host_.ShowError(kNoFirmwareBox, "Error");
}

void UpgradeEngine::CloseImage() {
    imageFile_.Close();
    imagePrepared_ = false;
    imageAtEnd_ = false;
}

void UpgradeEngine::TransferStep(std::optional<std::int32_t> status) {
    if (state_.UpgradeFinished == 1 || state_.Stage < StageTransfer) {
        return;
    }
    if (state_.TransferActive == 0) {
        CloseImage();
        return;
    }
    // Once every block is acknowledged, the device's next sentence starts the programming stage.
    if (phase_ == TransferPhase::AllAcknowledged || phase_ == TransferPhase::ByteSumSent) {
        state_.Stage = StageProgramming;
    }
    // Only a fresh status moves the transfer: a sentence without one sends nothing.
    if (!status) {
        return;
    }
    const std::int32_t inHand = state_.BlockNumber;
    switch (ActionForStatus(phase_, *status, inHand)) {
        case StatusAction::Wait:
            return;
        case StatusAction::SendNextBlock:
            SendNextBlock();
            return;
        case StatusAction::ResendBlock:
            SendBlockInHand();
            return;
        case StatusAction::WrongCount: {
            state_.Stage = StageIdle;
            state_.DeviceInfoReady = 0;
            state_.TransferActive = 0;
            CloseImage();
            char text[64];
            std::snprintf(text, sizeof text, "Incorrect block count! (%d -> %d)", inHand, *status);
            host_.ShowError(text, "Error");
            return;
        }
        case StatusAction::SendByteSum:
            SendByteSum();
            return;
        case StatusAction::PartProgrammed:
        case StatusAction::ByteSumError:
        case StatusAction::UpgradeFailure:
            EndPart(*status);
            return;
        case StatusAction::EarlyProgrammed:
            FailTransfer(kEarlyProgrammed);
            return;
        case StatusAction::EarlyByteSumRequest: {
            char text[96];
            std::snprintf(text, sizeof text, kEarlyByteSumRequest, inHand, state_.BlockTotal);
            FailTransfer(text);
            return;
        }
    }
}

// The block in hand is acknowledged: the next one leaves, or after the end
// block the device is left to ask for the byte sum.
void UpgradeEngine::SendNextBlock() {
    const std::int32_t inHand = state_.BlockNumber;
    if (inHand < state_.BlockTotal && !imageAtEnd_) {
        ReadNextBlock();
        state_.BlockNumber = inHand + 1;
        phase_ = TransferPhase::BlockInFlight;
        SendBlockInHand();
        return;
    }
    state_.BlockNumber = state_.BlockTotal + 1;
    phase_ = TransferPhase::AllAcknowledged;
}

void UpgradeEngine::ReadNextBlock() {
    std::memset(blockBuffer_, 0, sizeof blockBuffer_);
    if (std::fread(blockBuffer_, 1, sizeof blockBuffer_, imageFile_.get()) < sizeof blockBuffer_) {
        imageAtEnd_ = true;
    }
}

void UpgradeEngine::SendBlockInHand() {
    state_.DeviceStatusCode = kWaiting;
    std::memset(sendBuffer_, 0, sizeof sendBuffer_);
    std::memcpy(sendBuffer_, blockBuffer_, sizeof blockBuffer_);
    int length = kBlockSize;
    if (records_[0].classA == 1) {
        PreprocessBlock(sendBuffer_);
        length = kWideBlockSize;
    }
    char text[48];
    std::snprintf(text, sizeof text, "Tx BlkCnt = %d", state_.BlockNumber);
    host_.LogTx(text);
    if (!host_.SendText(sendBuffer_, length)) {
        host_.ShowError("Command sending fail!", "Error");
        host_.ResetUpgradeState();
        host_.AbortUpgrade();
        return;
    }
    const long position = std::ftell(imageFile_.get());
    const std::int64_t percent =
        state_.ImageFileSize > 0 ? static_cast<std::int64_t>(position) * 100 / state_.ImageFileSize
                                 : 0;
    host_.SetProgress(static_cast<int>(percent));
    host_.SetUpgradeStatus("Upgrading ...");
    std::snprintf(text, sizeof text, "%d/%d", state_.BlockNumber, state_.BlockTotal);
    host_.SetBlockCount(text);
    host_.SetPartStatus(state_.UpgradePart == kApplicationPart ? "Upgrade AIS Application"
                                                               : "Upgrade AIS Kernel");
}

void UpgradeEngine::SendByteSum() {
    state_.Stage = StageProgramming;
    state_.DeviceStatusCode = kWaiting;
    phase_ = TransferPhase::ByteSumSent;
    ProprietaryBlock& block = sentences_.store.proprietary;
    block.tpsCode = kByteSumCode;
    std::snprintf(block.tpsText, sizeof block.tpsText, "%08X",
                  static_cast<unsigned>(state_.ImageByteSum));
    if (!SendSentence("TPS")) {
        state_.Stage = StageIdle;
        state_.DeviceInfoReady = 0;
        state_.TransferActive = 0;
        CloseImage();
        host_.AbortUpgrade();
    }
}

// The device's last word on this part: programmed (-8888 after the byte
// sum), the byte sum wrong (-4445) or the upgrade failed (-4444).
void UpgradeEngine::EndPart(std::int32_t status) {
    state_.TransferActive = 0;
    host_.SetProgress(100);
    CloseImage();
    char text[64];
    if (status == kStatusProgrammed && state_.UpgradePart == kKernelPart) {
        state_.Stage = StageTransfer;
        state_.UpgradePart = kApplicationPart;
        state_.DevicePartCode = -1;
        SendDbgItem(kPartItem, kApplicationPart);
        state_.PreparePending = 1;
        host_.SetUpgradeStatus("");
        host_.SetUpgradeMessage(1, "");
        host_.SetPartStatus("Kernel Upgrade Finished");
    } else if (status == kStatusProgrammed) {
        state_.UpgradeFinished = 1;
        AnimateUpgradeMessages(1);
        host_.EnableFinish();
    } else if (status == kStatusByteSumError) {
        state_.Stage = StageIdle;
        std::snprintf(text, sizeof text, "Firmware Check Sum Error (Error Code=%d)", status);
        host_.SetUpgradeStatus(text);
        host_.ShowError(kCheckSumBox, "Error");
        host_.AbortUpgrade();
    } else {
        state_.Stage = StageIdle;
        std::snprintf(text, sizeof text, "Firmware Upgrade Failure (Error Code=%d)", status);
        host_.SetUpgradeStatus(text);
        host_.ShowError(text, "Error");
        host_.AbortUpgrade();
    }
}

// A status that the device cannot send at this point of a sound transfer:
// the part is not programmed, so the run ends as a failure that says why.
void UpgradeEngine::FailTransfer(const char* text) {
    state_.TransferActive = 0;
    CloseImage();
    state_.Stage = StageIdle;
    host_.SetUpgradeStatus(text);
    host_.ShowError(text, "Error");
    host_.AbortUpgrade();
}

}  // namespace tideload
