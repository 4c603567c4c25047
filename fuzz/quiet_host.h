#pragma once

// A window for the upgrade engine that takes every request and shows
// nothing; it only counts the bytes sent, so a harness knows when the
// engine answered.

#include <cstdint>
#include <string_view>

#include "engine/engine_host.h"
#include "engine/wizard_state.h"

namespace tideload::fuzz {

class QuietHost : public EngineHost {
  public:
    explicit QuietHost(WizardState& state) : state_(state) {}

    bool SendText(const std::uint8_t*, int length) override {
        ++sendCount;
        lastLength = length;
        return true;
    }
    void LogTx(std::string_view) override {}
    void SetProgress(int) override {}
    void AdvancePage() override {}
    // As the window does: the wizard goes back to the start.
    void AbortUpgrade() override {
        ResetUpgradeState();
        state_.Stage = StageIdle;
    }
    void ResetUpgradeState() override {
        state_.DeviceIdentified = 0;
        state_.StageTicks = 0;
    }
    void ShowError(std::string_view, std::string_view) override {}
    void ShowMessage(std::string_view) override {}
    void Pause(int) override {}
    bool AutoModeSelected() const override { return false; }
    void SetUpgradeStatus(std::string_view) override {}
    void SetUpgradeStatusColour(Colour) override {}
    void SetPartStatus(std::string_view) override {}
    void SetBlockCount(std::string_view) override {}
    void SetSerialNumber(std::string_view) override {}
    void SetUpgradeMessage(int, std::string_view) override {}
    void SetUpgradeMessageColour(int, Colour) override {}
    void EnableFinish() override {}

    int sendCount = 0;
    int lastLength = 0;

  private:
    WizardState& state_;
};

}  // namespace tideload::fuzz
