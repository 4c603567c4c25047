#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_host.h"
#include "engine/wizard_state.h"

namespace tideload::test {

// Records what the engine asks of the window. ResetUpgradeState and
// AbortUpgrade apply the window's effect on the shared state, so that flows
// behave as they do behind the real window.
class RecordingHost : public EngineHost {
  public:
    explicit RecordingHost(WizardState& state) : state_(state) {}

    bool SendText(const std::uint8_t* bytes, int length) override {
        sent.emplace_back(bytes, bytes + length);
        return sendSucceeds;
    }
    void LogTx(std::string_view line) override { txLog.emplace_back(line); }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void AdvancePage() override {
        ++advanceCount;
        if (state_.Stage == StageReadInfo || state_.Stage == StageVerifyInfo) {
            state_.StageTicks = 0;
        }
    }
    void AbortUpgrade() override {
        ++abortCount;
        ApplyReset();
        state_.Stage = StageIdle;
    }
    void ResetUpgradeState() override {
        ++resetCount;
        ApplyReset();
    }
    void ShowError(std::string_view text, std::string_view caption) override {
        errors.emplace_back(std::string(text), std::string(caption));
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
    bool AutoModeSelected() const override { return autoMode; }
    void SetUpgradeStatus(std::string_view text) override {
        upgradeStatus = text;
        statusHistory.emplace_back(text);
    }
    void SetUpgradeStatusColour(Colour colour) override { upgradeStatusColour = colour; }
    void SetPartStatus(std::string_view text) override { partStatus = text; }
    void SetBlockCount(std::string_view text) override { blockCount = text; }
    void SetSerialNumber(std::string_view text) override { serialNumber = text; }
    void SetUpgradeMessage(int index, std::string_view text) override {
        upgradeMessage[index] = text;
    }
    void SetUpgradeMessageColour(int index, Colour colour) override {
        upgradeMessageColour[index] = colour;
    }
    void EnableFinish() override { finishEnabled = true; }

    // The texts (not the raw blocks) sent so far, in order.
    std::vector<std::string> SentTexts() const {
        std::vector<std::string> texts;
        for (const auto& bytes : sent) {
            if (!bytes.empty() && (bytes[0] == '$' || bytes[0] == '!')) {
                texts.emplace_back(bytes.begin(), bytes.end());
            }
        }
        return texts;
    }

    bool sendSucceeds = true;
    bool autoMode = false;

    std::vector<std::vector<std::uint8_t>> sent;
    std::vector<std::string> txLog;
    std::vector<int> progress;
    std::vector<std::pair<std::string, std::string>> errors;
    std::vector<std::string> messages;
    std::vector<int> pauses;
    std::vector<std::string> statusHistory;
    std::string upgradeStatus;
    Colour upgradeStatusColour = 0;
    std::string partStatus;
    std::string blockCount;
    std::string serialNumber;
    std::string upgradeMessage[3];
    Colour upgradeMessageColour[3] = {};
    bool finishEnabled = false;
    int advanceCount = 0;
    int abortCount = 0;
    int resetCount = 0;

  private:
    void ApplyReset() {
        state_.StageTicks = 0;
        state_.DeviceIdentified = 0;
        state_.UpgradeFinished = 0;
        state_.TransferActive = 0;
        state_.Stage = StageIdle;
        state_.UpgradePart = 0;
        state_.DeviceInfoReady = 0;
        state_.UpgradePlan = 0;
        state_.PreparePending = 0;
        state_.DevicePartCode = -1;
        state_.ContinueAnswer = -1;
        state_.InfoReadyTicks = 0;
    }

    WizardState& state_;
};

}  // namespace tideload::test
