#pragma once

#include <cstdint>
#include <functional>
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

// A member of the wizard state that tells its state's watcher when a new
// value is set, wherever the engine or the window sets it: the transfer
// guard follows the stage without every way out of the transfer (a finish,
// a failure, a lost line, a time-out) having to remember it.
template <typename T>
class WatchedValue {
  public:
    WatchedValue(T value, const std::function<void()>& changed)
        : value_(value), changed_(changed) {}
    WatchedValue(const WatchedValue&) = delete;
    WatchedValue& operator=(const WatchedValue&) = delete;

    WatchedValue& operator=(T value) {
        if (value != value_) {
            value_ = value;
            if (changed_) {
                changed_();
            }
        }
        return *this;
    }
    operator T() const { return value_; }

  private:
    T value_;
    const std::function<void()>& changed_;
};

// The wizard state that the stage machine and the upgrade engine share. The
// main window holds one instance; the engine reaches it through a reference.
// Members keep the names the wizard's developers use in logs and tests.
struct WizardState {
    // Called after Stage or UpgradeFinished took a new value; first, so that
    // it is made before the members that refer to it.
    std::function<void()> OnRunChange;

    // Blocks are in flight or the device programs its flash (stages 5 and
    // 6 until the last part is programmed): the transponder has no firmware
    // that it is sure to start until the run ends.
    bool TransferRunning() const {
        return (Stage == StageTransfer || Stage == StageProgramming) && UpgradeFinished == 0;
    }

    WatchedValue<std::int32_t> Stage{StageIdle, OnRunChange};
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
    WatchedValue<std::uint8_t> UpgradeFinished{0, OnRunChange};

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
