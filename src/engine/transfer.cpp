#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "engine/firmware_catalogue.h"
#include "engine/upgrade_engine.h"

namespace tideload {

namespace {

constexpr char kNoFirmware[] = "No firmware is found or incorrect firmware!";
constexpr char kNoFirmwareBox[] = "No firmware is found or incorrect firmware!     ";
constexpr char kInvalidFormatBox[] = "Invalid firmware upgrade BIN file format!";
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
constexpr char kResendsExceeded[] =
    "Firmware Upgrade Failure (the device asked for block %d of %d of the %s %d times in a "
    "row)";

constexpr int kKernelPart = 1;
constexpr int kApplicationPart = 2;

const char* PartName(std::int32_t part) {
    return part == kApplicationPart ? "application" : "kernel";
}

}  // namespace

bool UpgradeEngine::PrepareBranch() {
    switch (PrepareImage()) {
        case PrepareResult::Failed:
            host_.AbortUpgrade();
            return false;
        case PrepareResult::NotYet:
            state_.PreparePending = 1;
            return false;
        case PrepareResult::TransferStarts:
            state_.ContinueAnswer = AnswerNone;
            state_.Stage = StageTransfer;
            state_.TransferActive = 1;
            state_.PreparePending = 0;
            return true;
        default:
            return true;
    }
}

UpgradeEngine::PrepareResult UpgradeEngine::PrepareImage() {
    if (state_.ContinueAnswer == AnswerAwaited) {
        return PrepareResult::Prepared;
    }
    if (state_.ContinueAnswer == AnswerYes) {
        // Yes can come before the device's next line has let the images be
        // read and checked; there is then nothing sound to announce.
        if (!imagesLoaded_ || !imagePrepared_) {
            RefuseMissingFirmware("the firmware images were not read yet");
            return PrepareResult::Failed;
        }
        host_.AdvancePage();
        const FirmwareImage& image = ImageOfPart();
        state_.BlockTotal = image.BlockCount();
        state_.ImageByteSum = image.check.byteSum;
        state_.ImageFileSize = static_cast<std::int32_t>(image.blocks.size());
        for (int i = 0; i < kAnnouncements; ++i) {
            SendDbgItem(kBlockCountItem, state_.BlockTotal);
        }
        state_.BlockNumber = 0;
        state_.DeviceStatusCode = kAnnounced;
        phase_ = TransferPhase::Announced;
        resendRun_ = 0;
        host_.SetUpgradeStatusColour(0x000000);
        return PrepareResult::TransferStarts;
    }
    if (state_.ContinueAnswer == AnswerNo) {
        CloseImage();
        return PrepareResult::Failed;
    }
    if (const PrepareResult opened = OpenImagesForPart(); opened != PrepareResult::Ready) {
        return opened;
    }
    imagePrepared_ = true;
    state_.ContinueAnswer = state_.UpgradePart == kApplicationPart ? AnswerYes : AnswerAwaited;
    return PrepareResult::Prepared;
}

// Takes up the part that the device asks for; Ready when its image is ready,
// otherwise the prepare result. Both images are read and checked before the
// kernel's first block, so that a bad application image can never leave the
// device with a new kernel and its old application.
UpgradeEngine::PrepareResult UpgradeEngine::OpenImagesForPart() {
    if (state_.DevicePartCode == kKernelPart) {
        CloseImage();
        if (!LoadImages()) {
            CloseImage();
            return PrepareResult::Failed;
        }
        state_.UpgradePart = kKernelPart;
        state_.BlockNumber = kernelImage_.BlockCount();
        state_.ImageByteSum = kernelImage_.check.byteSum;
        if (!FillVersionTexts()) {
            CloseImage();
            return PrepareResult::Failed;
        }
        return PrepareResult::Ready;
    }
    if (state_.DevicePartCode == kApplicationPart) {
        if (!imagesLoaded_) {
            RefuseMissingFirmware("the application image was not read before the kernel");
            return PrepareResult::Failed;
        }
        phase_ = TransferPhase::Announced;
        state_.ContinueAnswer = AnswerYes;
        state_.UpgradePart = kApplicationPart;
        state_.BlockNumber = applicationImage_.BlockCount();
        state_.ImageByteSum = applicationImage_.check.byteSum;
        host_.SetProgress(0);
        host_.Pause(kApplicationPause);
        return PrepareResult::Ready;
    }
    return PrepareResult::NotYet;
}

bool UpgradeEngine::LoadImages() {
    const DeviceRecord& first = records_[0];
    imagesLoaded_ = LoadImage(first.kernelImage, kernelImage_) &&
                    LoadImage(first.applicationImage, applicationImage_);
    if (imagesLoaded_) {
        const char* names[] = {first.kernelImage, first.applicationImage};
        const FirmwareImage* images[] = {&kernelImage_, &applicationImage_};
        for (int i = 0; i < 2; ++i) {
            record_.images[i] = {names[i], static_cast<std::int32_t>(images[i]->blocks.size()),
                                 images[i]->check.byteSum, images[i]->BlockCount()};
        }
    }
    return imagesLoaded_;
}

bool UpgradeEngine::LoadImage(const char* name, FirmwareImage& image) {
    std::string reason;
    switch (LoadFirmwareImage(ImagePath(state_.ProgramFolder, name), image, reason)) {
        case ImageLoad::Loaded:
            return true;
        case ImageLoad::Unreadable:
            RefuseMissingFirmware(reason);
            return false;
        case ImageLoad::Invalid:
            host_.SetUpgradeStatus(image.check.status);
            host_.ShowMessage(std::string(kInvalidFormatBox) + "\n" + image.path + ": " +
                              image.check.status);
            return false;
    }
    return false;
}

const FirmwareImage& UpgradeEngine::ImageOfPart() const {
    return state_.UpgradePart == kApplicationPart ? applicationImage_ : kernelImage_;
}

// The box names the file and the system's reason below the program's text.
void UpgradeEngine::RefuseMissingFirmware(const std::string& reason) {
    host_.SetUpgradeStatus(kNoFirmware);
    host_.ShowError(std::string(kNoFirmwareBox) + "\n" + reason, "Error");
}

void UpgradeEngine::CloseImage() {
    imagesLoaded_ = false;
    imagePrepared_ = false;
    kernelImage_.blocks.clear();
    applicationImage_.blocks.clear();
}

void UpgradeEngine::TransferStep(std::optional<std::int32_t> status) {
    if (state_.UpgradeFinished == 1 || state_.Stage < StageTransfer) {
        return;
    }
    const bool betweenParts = phase_ == TransferPhase::AwaitingNextPart;
    if (state_.TransferActive == 0 && !betweenParts) {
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
    switch (ActionForStatus(phase_, *status, inHand, state_.BlockTotal)) {
        case StatusAction::Wait:
            return;
        case StatusAction::SendNextBlock:
            SendNextBlock();
            return;
        case StatusAction::ResendBlock:
            ResendBlockInHand();
            return;
        case StatusAction::WrongCount:
            FailWrongCount(inHand, *status);
            return;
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
    resendRun_ = 0;
    if (inHand < state_.BlockTotal) {
        state_.BlockNumber = inHand + 1;
        phase_ = TransferPhase::BlockInFlight;
        SendBlockInHand();
        return;
    }
    state_.BlockNumber = state_.BlockTotal + 1;
    phase_ = TransferPhase::AllAcknowledged;
}

// A device that keeps asking for one block will not take it; sending it on
// for ever would hide that behind a transfer that never ends.
void UpgradeEngine::ResendBlockInHand() {
    if (++resendRun_ > kResendLimit) {
        char text[160];
        std::snprintf(text, sizeof text, kResendsExceeded, state_.BlockNumber, state_.BlockTotal,
                      PartName(state_.UpgradePart), resendRun_);
        FailTransfer(text);
        return;
    }
    SendBlockInHand();
}

void UpgradeEngine::SendBlockInHand() {
    state_.DeviceStatusCode = kWaiting;
    std::memset(sendBuffer_, 0, sizeof sendBuffer_);
    std::memcpy(sendBuffer_, ImageOfPart().Block(state_.BlockNumber), kBlockSize);
    int length = kBlockSize;
    if (records_[0].classA == 1) {
        PreprocessBlock(sendBuffer_);
        length = kWideBlockSize;
    }
    char text[48];
    std::snprintf(text, sizeof text, "Tx BlkCnt = %d", state_.BlockNumber);
    host_.LogTx(text);
    record_.outcome.firstBlockSent = true;
    record_.outcome.part = state_.UpgradePart;
    record_.outcome.block = state_.BlockNumber;
    record_.outcome.blockTotal = state_.BlockTotal;
    if (!host_.SendText(sendBuffer_, length)) {
        host_.ShowError("Command sending fail!", "Error");
        host_.ResetUpgradeState();
        host_.AbortUpgrade();
        return;
    }
    const std::int64_t sent = static_cast<std::int64_t>(state_.BlockNumber) * kBlockSize;
    const std::int64_t percent = state_.ImageFileSize > 0 ? sent * 100 / state_.ImageFileSize : 0;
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
// sum), the byte sum wrong (-4445) or the upgrade failed (-4444), which it
// may also say between the parts.
void UpgradeEngine::EndPart(std::int32_t status) {
    state_.TransferActive = 0;
    host_.SetProgress(100);
    char text[64];
    if (status == kStatusProgrammed && state_.UpgradePart == kKernelPart) {
        state_.Stage = StageTransfer;
        state_.UpgradePart = kApplicationPart;
        state_.DevicePartCode = -1;
        phase_ = TransferPhase::AwaitingNextPart;
        // The wait for the device to ask for the application has a limit of its own.
        programmingTicks_ = 0;
        SendDbgItem(kPartItem, kApplicationPart);
        state_.PreparePending = 1;
        host_.SetUpgradeStatus("");
        host_.SetUpgradeMessage(1, "");
        host_.SetPartStatus("Kernel Upgrade Finished");
        return;
    }
    if (status == kStatusProgrammed) {
        FinishUpgrade();
        return;
    }
    CloseImage();
    state_.Stage = StageIdle;
    if (status == kStatusByteSumError) {
        std::snprintf(text, sizeof text, "Firmware Check Sum Error (Error Code=%d)", status);
        host_.SetUpgradeStatus(text);
        host_.ShowError(kCheckSumBox, "Error");
    } else {
        std::snprintf(text, sizeof text, "Firmware Upgrade Failure (Error Code=%d)", status);
        host_.SetUpgradeStatus(text);
        host_.ShowError(text, "Error");
    }
    host_.AbortUpgrade();
}

void UpgradeEngine::FinishUpgrade() {
    CloseImage();
    state_.UpgradeFinished = 1;
    record_.outcome.finished = true;
    AnimateUpgradeMessages(1);
    host_.EnableFinish();
    if (state_.ConfirmNewVersion != 0) {
        record_.outcome.confirmation = Confirmation::Waiting;
        confirmTicks_ = 0;
        collector_.ResetCollector();
        // The restarted device names its versions afresh.
        state_.BootloaderVersions[0] = '\0';
    }
}

// The device counts a block that the engine never sent, or one long behind.
// The wizard is not aborted here; the stage machine ends the connection.
void UpgradeEngine::FailWrongCount(std::int32_t inHand, std::int32_t status) {
    state_.Stage = StageIdle;
    state_.DeviceInfoReady = 0;
    state_.TransferActive = 0;
    CloseImage();
    // In the end phases the block in hand is past the image; the device's
    // count is held against the last block sent.
    const std::int32_t shown =
        phase_ == TransferPhase::AllAcknowledged || phase_ == TransferPhase::ByteSumSent
            ? state_.BlockTotal
            : inHand;
    char text[64];
    std::snprintf(text, sizeof text, "Incorrect block count! (%d -> %d)", shown, status);
    host_.ShowError(text, "Error");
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

bool UpgradeEngine::DeviceProgramming() const {
    if (state_.UpgradeFinished != 0 || state_.Stage < StageTransfer) {
        return false;
    }
    switch (phase_) {
        case TransferPhase::BlockInFlight:
            return state_.TransferActive != 0 && state_.BlockNumber == state_.BlockTotal;
        case TransferPhase::AllAcknowledged:
        case TransferPhase::ByteSumSent:
            return state_.TransferActive != 0;
        case TransferPhase::AwaitingNextPart:
            return state_.DevicePartCode != kApplicationPart;
        case TransferPhase::Announced:
            return false;
    }
    return false;
}

void UpgradeEngine::RepeatUnansweredCommand() {
    if (state_.UpgradeFinished != 0 || state_.Stage < StageTransfer) {
        return;
    }
    if (phase_ != repeatPhase_) {
        repeatPhase_ = phase_;
        silentTicks_ = 0;
        repeatsSent_ = 0;
    }
    // The byte sum restates what the device already holds: after the end
    // block (its request may have been lost) and after TPS (the answer, or
    // TPS itself, may have been). The part item restates the part the device
    // is to receive next, before any of its blocks.
    const bool byteSum = state_.TransferActive != 0 && (phase_ == TransferPhase::AllAcknowledged ||
                                                        phase_ == TransferPhase::ByteSumSent);
    const bool part =
        phase_ == TransferPhase::AwaitingNextPart && state_.DevicePartCode != kApplicationPart;
    if ((!byteSum && !part) || repeatsSent_ >= kCommandRepeats ||
        ++silentTicks_ < kRepeatAfterTicks) {
        return;
    }
    silentTicks_ = 0;
    ++repeatsSent_;
    if (byteSum) {
        SendByteSum();
        repeatPhase_ = phase_;
    } else {
        SendDbgItem(kPartItem, kApplicationPart);
    }
}

}  // namespace tideload
