#pragma once

#include <cstdint>
#include <string_view>

namespace tideload {

// VCL-style colour: 0x00BBGGRR.
using Colour = std::uint32_t;

// What the upgrade engine asks of the main window. The window implements it;
// engine tests implement it with a recorder. Texts are the controls' captions.
class EngineHost {
  public:
    virtual ~EngineHost() = default;

    // The wizard's one way of writing to the port; true when bytes left.
    virtual bool SendText(const std::uint8_t* bytes, int length) = 0;
    // One line of the transmit log (MemoTX).
    virtual void LogTx(std::string_view line) = 0;

    virtual void SetProgress(int percent) = 0;
    virtual void AdvancePage() = 0;
    virtual void AbortUpgrade() = 0;
    virtual void ResetUpgradeState() = 0;

    // Modal box with an OK button and the error icon.
    virtual void ShowError(std::string_view text, std::string_view caption) = 0;
    // The platform's plain message box.
    virtual void ShowMessage(std::string_view text) = 0;
    // Blocks the window thread (timers and reception) for the given time.
    virtual void Pause(int milliseconds) = 0;
    // RadioButtonConnectionModeAuto is checked.
    virtual bool AutoModeSelected() const = 0;

    virtual void SetUpgradeStatus(std::string_view text) = 0;  // lblUpgradeStatus
    virtual void SetUpgradeStatusColour(Colour colour) = 0;    // lblUpgradeStatus font
    virtual void SetPartStatus(std::string_view text) = 0;     // lbl2ndAISUpgradeStatus
    virtual void SetBlockCount(std::string_view text) = 0;     // LabelDebugFrmUpg
    virtual void SetSerialNumber(std::string_view text) = 0;   // LabelFrmUpgSerialNumber1
    // StaticTextFrmUpgMessage1 (index 1) and StaticTextFrmUpgMessage2 (index 2).
    virtual void SetUpgradeMessage(int index, std::string_view text) = 0;
    virtual void SetUpgradeMessageColour(int index, Colour colour) = 0;
    virtual void EnableFinish() = 0;  // SpeedButtonFrmUpgFinish
};

}  // namespace tideload
