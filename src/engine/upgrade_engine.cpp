#include "engine/upgrade_engine.h"

#include <cstdio>
#include <cstring>

#include "engine/firmware_catalogue.h"

namespace tideload {

namespace {

constexpr char kInvalidHardware[] = "Invalid hardware identification!";
constexpr char kBlockStart[] = "[STATIC DATA]";
constexpr char kRestarted[] =
    "The device restarted during the upgrade (%s, block %d of %d).\n"
    "Run the upgrade again; if the device no longer starts, use the bootloader edition.";

// Readings of the identity before the wizard gives up on a device whose
// readings never agree.
constexpr int kReadingLimit = 3;
constexpr std::size_t kRecordedReadings = 8;
constexpr std::uint16_t kAcceptedRequest = 0;

}  // namespace

UpgradeEngine::UpgradeEngine(WizardState& state, EngineHost& host) : state_(state), host_(host) {}

UpgradeEngine::~UpgradeEngine() = default;

void UpgradeEngine::BeginRun() {
    record_.Begin();
    readings_ = 0;
    phase_ = TransferPhase::Announced;
    resendRun_ = 0;
    programmingTicks_ = 0;
    CloseImage();
}

void UpgradeEngine::ConsumeBootloaderVersion(const char* line) {
    if (state_.BootloaderEdition == 0 || line == nullptr) {
        return;
    }
    bootloaderVersions_.Consume(line, state_.BootloaderVersions,
                                static_cast<int>(sizeof state_.BootloaderVersions));
}

void UpgradeEngine::ResetCollector() {
    collector_.ResetCollector();
}

bool UpgradeEngine::ConsumeDeviceLine(const char* line) {
    if (RestartSeen(line)) {
        char text[256];
        std::snprintf(text, sizeof text, kRestarted,
                      record_.outcome.part == 2 ? "application" : "kernel", record_.outcome.block,
                      record_.outcome.blockTotal);
        FailTransfer(text);
        return true;
    }
    if (record_.outcome.confirmation == Confirmation::Waiting) {
        if (collector_.CollectDeviceLine(line) != DeviceLineCollector::Complete) {
            return false;
        }
        TakeConfirmation();
        return true;
    }
    if (state_.Stage == StageIdle || state_.DeviceIdentified == 0 ||
        (state_.Stage > StageVerifyInfo && state_.UpgradePart != 2) || state_.TransferActive == 1) {
        return false;
    }
    if (state_.DeviceInfoReady == 1 && state_.UpgradePlan == 4 && state_.PreparePending == 1) {
        return PrepareBranch();
    }
    if (collector_.CollectDeviceLine(line) != DeviceLineCollector::Complete) {
        return false;
    }
    switch (TakeDeviceInformation()) {
        case -1:
            state_.DeviceInfoReady = 0;
            host_.AbortUpgrade();
            return false;
        case 1:
            state_.Stage = StageVerifyInfo;
            return true;
        case 5:
            state_.UpgradePlan = 4;
            state_.DeviceInfoReady = 1;
            state_.DevicePartCode = 1;
            SendDbgItem(107, 1);
            state_.PreparePending = 1;
            return true;
        default:
            return true;
    }
}

// Devices keep sending navigation and AIS traffic while they take blocks;
// only the identity block, which a device sends as it starts, tells of a
// restart. Before the first block (the kernel's announcement) a late answer
// to the last identity request may still come and means nothing.
bool UpgradeEngine::RestartSeen(const char* line) const {
    return line != nullptr && record_.outcome.firstBlockSent && state_.UpgradeFinished == 0 &&
           state_.Stage >= StageTransfer && std::strstr(line, kBlockStart) != nullptr;
}

void UpgradeEngine::ParseCollectedBlock(DeviceRecord& record) {
    ClearDeviceRecord(record);
    for (int slot = 0; slot < DeviceLineCollector::kSlotCount; ++slot) {
        ParseDeviceLine(collector_.Slot(slot), record, state_.BootloaderEdition);
    }
    // Readings are few (three before the version page, one after the
    // upgrade); a device that repeats its block for ever is not recorded for ever.
    if (record_.readings.size() < kRecordedReadings) {
        record_.readings.push_back(record);
    }
}

// Two consecutive readings must agree, each well-formed, on everything that
// chooses or names the images; a line corrupted on the way would otherwise
// choose another application. A reading that does not agree is replaced by
// the next one, up to kReadingLimit readings.
int UpgradeEngine::TakeDeviceInformation() {
    if (state_.Stage != StageReadInfo && state_.Stage != StageVerifyInfo) {
        return 0;
    }
    DeviceRecord& record = records_[state_.Stage == StageReadInfo ? 0 : 1];
    ParseCollectedBlock(record);
    if (state_.Stage == StageReadInfo) {
        readings_ = 1;
        RequestDeviceInformation(kIdentityRequest);
        return 1;
    }
    ++readings_;
    const bool agreed = ReadingWellFormed(records_[0]) && ReadingWellFormed(records_[1]) &&
                        SameReading(records_[0], records_[1]);
    if (!agreed) {
        if (readings_ < kReadingLimit) {
            records_[0] = records_[1];
            RequestDeviceInformation(kIdentityRequest);
            return 0;
        }
        host_.ShowError(kInvalidHardware, "Error");
        return -1;
    }
    if (ChooseImageFiles(records_[0], state_.BootloaderEdition) < 0) {
        host_.ShowError(kInvalidHardware, "Error");
        return -1;
    }
    RequestDeviceInformation(kAcceptedRequest);
    return 5;
}

}  // namespace tideload
