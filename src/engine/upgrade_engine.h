#pragma once

#include <cstdint>
#include <optional>

#include "engine/device_info.h"
#include "engine/engine_host.h"
#include "engine/image_format.h"
#include "engine/transfer_phase.h"
#include "engine/unique_file.h"
#include "engine/wizard_state.h"
#include "sentence/sentence_layer.h"

namespace tideload {

// The upgrade engine: device information, firmware catalogue, image format,
// device commands and the block transfer. It owns the module-wide state of
// those parts (collector, device records, image files, animation state) and
// the sentence layer instance through which it talks to the device.
//
// The receive path of the window offers each complete line (with CR LF) to
// ConsumeBootloaderVersion, then ConsumeDeviceLine, then, when that declined
// the line, ConsumeSentence.
class UpgradeEngine {
  public:
    UpgradeEngine(WizardState& state, EngineHost& host);
    ~UpgradeEngine();
    UpgradeEngine(const UpgradeEngine&) = delete;
    UpgradeEngine& operator=(const UpgradeEngine&) = delete;

    void ConsumeBootloaderVersion(const char* line);
    // line may be null (the Yes and No buttons).
    bool ConsumeDeviceLine(const char* line);
    void ConsumeSentence(const char* line);
    void ResetCollector();

    bool RequestDeviceInformation(std::uint16_t parameter);
    bool SendDbgItem(std::int16_t code, std::int32_t value);
    // Composes DBG, TST or TPS from the store with talker "P" and sends it.
    bool SendSentence(const char* formatter);

    // TimerUpgrade's animation (finish 0) and the end of the upgrade (finish 1).
    void AnimateUpgradeMessages(int finish);

    // The first (stage 3) and second (stage 4) readings of the device.
    const DeviceRecord& Reading(int index) const { return records_[index]; }
    // True while an image file is open for the transfer.
    bool ImageOpen() const { return imageFile_.IsOpen(); }
    SentenceLayer& Sentences() { return sentences_; }

  private:
    // Device information.
    int TakeDeviceInformation();

    // Firmware catalogue.
    bool FillVersionTexts();

    // Device commands.
    void TakeStatusItems();

    // Transfer.
    bool PrepareBranch();
    int PrepareImage();
    int OpenImagesForPart();
    bool ValidateImage();
    void RefuseMissingFirmware();
    void CloseImage();
    // Runs once for each fresh status item of the device, in the order the
    // items stand, and once without a status for a sentence that has none.
    void TransferStep(std::optional<std::int32_t> status);
    void SendNextBlock();
    void ReadNextBlock();
    void SendBlockInHand();
    void SendByteSum();
    void EndPart(std::int32_t status);
    void FailTransfer(const char* text);

    WizardState& state_;
    EngineHost& host_;
    SentenceLayer sentences_;

    DeviceLineCollector collector_;
    DeviceRecord records_[2];
    BootloaderVersionGatherer bootloaderVersions_;

    UniqueFile imageFile_;
    UniqueFile secondImageFile_;
    // The open image has been checked and its version texts filled.
    bool imagePrepared_ = false;
    // A read of the image met the end of the file.
    bool imageAtEnd_ = false;
    TransferPhase phase_ = TransferPhase::Announced;
    std::uint8_t blockBuffer_[kBlockSize] = {};
    std::uint8_t sendBuffer_[300] = {};
    char sentenceText_[100] = {};

    int animationTicks_ = 0;
    Colour animationColour_ = 0xFF0000;
    int animationPhase_ = 0;
    int animationDirection_ = 1;
};

}  // namespace tideload
