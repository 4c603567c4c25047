#pragma once

#include <cstdint>
#include <optional>

#include "engine/device_info.h"
#include "engine/engine_host.h"
#include "engine/firmware_image.h"
#include "engine/transfer_phase.h"
#include "engine/upgrade_outcome.h"
#include "engine/upgrade_record.h"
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

    // A new run begins (the connection starts): its outcome starts empty.
    void BeginRun();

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

    // The device writes its flash: from the end block until its -8888, and
    // from the kernel's -8888 until it asks for the application. No block
    // moves then, and the time it takes is the device's.
    bool DeviceProgramming() const;
    // TimerUpgrade ticks since the device began programming (counted by the
    // animation, which runs once a tick).
    int ProgrammingTicks() const { return programmingTicks_; }

    // Once a TimerUpgrade tick (100 ms) during the transfer: repeats a
    // command that only restates what the device already holds (the byte
    // sum, the part asked for) when the device has said nothing to it for a
    // while, as its answer or the command itself may have been lost on the
    // line. A block is never repeated on silence: blocks carry no number,
    // and the device would store a repeat twice.
    void RepeatUnansweredCommand();

    // Once a second (Timer1) after the upgrade finished: asks the restarted
    // device for its identity until it answers or the limit passes.
    void ConfirmationStep();
    // Ends a confirmation that still waits (the user pressed Finish).
    void EndConfirmation();

    // The first (stage 3) and second (stage 4) readings of the device.
    const DeviceRecord& Reading(int index) const { return records_[index]; }
    // True while the images of the run are held for the transfer.
    bool ImageOpen() const { return imagesLoaded_; }
    const UpgradeOutcome& Outcome() const { return record_.outcome; }
    // The account of the run so far; the window adds what only it knows
    // (port, boxes, the answer).
    const UpgradeRecord& Record() const { return record_; }
    UpgradeRecord& Record() { return record_; }
    SentenceLayer& Sentences() { return sentences_; }

    // What the upgrade page says at the end, and once the restarted device
    // reports the version installed (%s).
    static constexpr char kFinishedText[] = "Firmware upgrade finished.";
    static constexpr char kRestartText[] = "Please restart your AIS device.";
    static constexpr char kConfirmedText[] = "The device now runs %s.";

    // The parameter of the device-information request that asks for the identity.
    static constexpr std::uint16_t kIdentityRequest = 16;
    // Resend requests for one block that end the run when passed.
    static constexpr int kResendLimit = 10;
    // TimerUpgrade ticks of silence before a command is repeated, and the
    // repeats of one command.
    static constexpr int kRepeatAfterTicks = 50;
    static constexpr int kCommandRepeats = 3;
    // Timer1 ticks between identity requests, and the limit of the
    // confirmation (five minutes).
    static constexpr int kConfirmRequestPeriod = 3;
    static constexpr int kConfirmTickLimit = 300;

  private:
    // Device information.
    int TakeDeviceInformation();
    // The identity block came while blocks were in flight or the device
    // programmed: it restarted, and what it holds is unknown.
    bool RestartSeen(const char* line) const;
    void TakeConfirmation();
    // Reads the collected identity block into `record`, and keeps the reading.
    void ParseCollectedBlock(DeviceRecord& record);

    // Firmware catalogue.
    bool FillVersionTexts();

    // Device commands.
    void TakeStatusItems();

    // Transfer.
    // What a prepare step came to.
    enum class PrepareResult {
        Failed,          // the run ends
        NotYet,          // the device has not asked for a part yet
        Ready,           // the image of the part asked for is ready
        Prepared,        // the version page may be shown, or waits for its answer
        TransferStarts,  // the part is announced: blocks go out from here
    };

    bool PrepareBranch();
    PrepareResult PrepareImage();
    PrepareResult OpenImagesForPart();
    bool LoadImages();
    // Reads and checks one image of the run; shows why it is refused.
    bool LoadImage(const char* name, FirmwareImage& image);
    const FirmwareImage& ImageOfPart() const;
    void RefuseMissingFirmware(const std::string& reason);
    void CloseImage();
    // Runs once for each fresh status item of the device, in the order the
    // items stand, and once without a status for a sentence that has none.
    void TransferStep(std::optional<std::int32_t> status);
    void SendNextBlock();
    void ResendBlockInHand();
    void SendBlockInHand();
    void SendByteSum();
    void EndPart(std::int32_t status);
    void FailWrongCount(std::int32_t inHand, std::int32_t status);
    void FailTransfer(const char* text);
    void FinishUpgrade();
    void AnimateProgramming();

    WizardState& state_;
    EngineHost& host_;
    SentenceLayer sentences_;

    DeviceLineCollector collector_;
    DeviceRecord records_[2];
    // Readings taken of the device's identity in this run.
    int readings_ = 0;
    BootloaderVersionGatherer bootloaderVersions_;

    FirmwareImage kernelImage_;
    FirmwareImage applicationImage_;
    // Both images of the run are read and checked.
    bool imagesLoaded_ = false;
    // The image of the part in hand is checked and its version texts filled.
    bool imagePrepared_ = false;
    TransferPhase phase_ = TransferPhase::Announced;
    // Requests in a row for the block in hand.
    int resendRun_ = 0;
    std::uint8_t sendBuffer_[300] = {};
    char sentenceText_[100] = {};

    UpgradeRecord record_;
    // The phase whose command may be repeated, the ticks since it (or its
    // last repeat) left, and the repeats so far.
    TransferPhase repeatPhase_ = TransferPhase::Announced;
    int silentTicks_ = 0;
    int repeatsSent_ = 0;
    int confirmTicks_ = 0;
    int programmingTicks_ = 0;

    int animationTicks_ = 0;
    Colour animationColour_ = 0xFF0000;
    int animationPhase_ = 0;
    int animationDirection_ = 1;
};

}  // namespace tideload
