#pragma once

#include <cstdint>

#include "engine/engine_host.h"
#include "engine/wizard_state.h"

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

    // TimerUpgrade's animation (finish 0) and the end of the upgrade (finish 1).
    void AnimateUpgradeMessages(int finish);
};

}  // namespace tideload
