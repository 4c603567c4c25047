#pragma once

#include <cstdint>
#include <string>

namespace tideload {

enum StageValue : std::int32_t {
    StageIdle = 0,
    StageStarting = 1,
    StageConnecting = 2,
    StageReadInfo = 3,
    StageVerifyInfo = 4,
    StageTransfer = 5,
    StageProgramming = 6,
};

// Values of ContinueAnswer: the version page's Yes and No.
enum ContinueAnswerValue : std::int32_t {
    AnswerNone = -1,
    AnswerNo = 0,
    AnswerYes = 1,
    AnswerAwaited = 99,  // the version page is filled and waits for Yes or No
};

// The wizard state that the stage machine and the upgrade engine share. The
// main window holds one instance; the engine reaches it through a reference.
// Members keep the names the wizard's developers use in logs and tests.
struct WizardState {
    std::int32_t Stage = StageIdle;
    std::int32_t StageTicks = 0;
    std::uint8_t ConnectionActive = 0;
    std::uint8_t DeviceIdentified = 0;
    std::int32_t IdentifiedTick = 0;
    std::int32_t InfoReadyTicks = 0;
    std::uint8_t DeviceInfoReady = 0;
    std::int32_t UpgradePlan = 0;
    std::int32_t UpgradePart = 0;
    std::uint8_t PreparePending = 0;
    std::int32_t ContinueAnswer = AnswerNone;  // a ContinueAnswerValue
    std::uint8_t TransferActive = 0;
    std::uint8_t UpgradeFinished = 0;

    std::int32_t ImageFileSize = 0;
    std::int32_t BlockNumber = 0;
    std::int32_t BlockTotal = 0;
    std::uint32_t ImageByteSum = 0;
    char ImageName[20] = {};
    char CurrentVersion[80] = {};
    char NewVersion[80] = {};
    char BootloaderVersions[50] = {};
    std::uint8_t BootloaderEdition = 0;

    // Last values of the device's status items 104 and 107.
    std::int32_t DeviceStatusCode = -1;
    std::int32_t DevicePartCode = -1;

    // After the upgrade, ask the restarted device which version it runs.
    std::uint8_t ConfirmNewVersion = 1;

    // Folder of the program (or of --firmware-dir), ending with '/'.
    std::string ProgramFolder;
};

}  // namespace tideload
