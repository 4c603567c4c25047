#include "engine/upgrade_engine.h"

#include "engine/firmware_catalogue.h"

namespace tideload {

namespace {

constexpr char kInvalidHardware[] = "Invalid hardware identification!";

}  // namespace

UpgradeEngine::UpgradeEngine(WizardState& state, EngineHost& host) : state_(state), host_(host) {}

UpgradeEngine::~UpgradeEngine() = default;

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

int UpgradeEngine::TakeDeviceInformation() {
    if (state_.Stage != StageReadInfo && state_.Stage != StageVerifyInfo) {
        return 0;
    }
    DeviceRecord& record = records_[state_.Stage == StageReadInfo ? 0 : 1];
    ClearDeviceRecord(record);
    for (int slot = 0; slot < DeviceLineCollector::kSlotCount; ++slot) {
        ParseDeviceLine(collector_.Slot(slot), record, state_.BootloaderEdition);
    }
    if (state_.Stage == StageReadInfo) {
        RequestDeviceInformation(16);
        return 1;
    }
    if (!SameDevice(records_[0], records_[1]) ||
        ChooseImageFiles(records_[0], state_.BootloaderEdition) < 0) {
        host_.ShowError(kInvalidHardware, "Error");
        return -1;
    }
    RequestDeviceInformation(0);
    return 5;
}

}  // namespace tideload
