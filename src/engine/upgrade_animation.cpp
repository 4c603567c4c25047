/*
 * Drives the upgrade page's messages from the upgrade timer. Each call with finish 0 either blinks
 * the programming warning while the device writes its flash, or cycles the message colour during
 * the transfer. A call with finish 1 resets the animation state and, on the application part,
 * shows the closing texts. animationTicks_ is shared by both animations, and each wraps it at its
 * own period.
 */
#include <cstdio>

#include "engine/upgrade_engine.h"

namespace tideload {

namespace {

constexpr Colour kBlue = 0xFF0000;
constexpr Colour kNavy = 0x800000;
constexpr Colour kRed = 0x0000FF;
constexpr Colour kBlack = 0x000000;

// Colour steps of the transfer animation: [phase][direction].
constexpr Colour kRising[3] = {0x001919, 0x190019, 0x191900};
constexpr Colour kFalling[3] = {0x190019, 0x191900, 0x001919};

}  // namespace

void UpgradeEngine::AnimateUpgradeMessages(int finish) {
    if (finish == 1) {
        animationTicks_ = 0;
        animationColour_ = kBlue;
        animationPhase_ = 0;
        animationDirection_ = 1;
        if (state_.UpgradePart == 2) {
            host_.SetUpgradeStatus("");
            host_.SetPartStatus("Application Upgrade Finished");
            host_.SetUpgradeMessageColour(1, kNavy);
            host_.SetUpgradeMessageColour(2, kNavy);
            host_.SetUpgradeMessage(1, kFinishedText);
            host_.SetUpgradeMessage(2, kRestartText);
        }
        return;
    }
    ++animationTicks_;
    if (DeviceProgramming()) {
        // programmingTicks_ grows only while the device programs and is zeroed on any other tick,
        // so the time shown restarts with each programming span.
        ++programmingTicks_;
        AnimateProgramming();
    } else if (state_.Stage == StageTransfer) {
        programmingTicks_ = 0;
        // At 20 the count restarts at 1, so the even ticks 2 to 18 give nine colour steps in each
        // direction; the phase advances only when a falling half turns back to rising.
        if (animationTicks_ >= 20) {
            animationTicks_ = 1;
            animationDirection_ ^= 1;
            if (animationDirection_ == 1) {
                animationPhase_ = (animationPhase_ + 1) % 3;
            }
        }
        if (animationTicks_ % 2 == 0) {
            // Whole 32-bit arithmetic: a channel may carry into the next one.
            if (animationDirection_ == 1) {
                animationColour_ += kRising[animationPhase_];
            } else {
                animationColour_ -= kFalling[animationPhase_];
            }
        }
        host_.SetUpgradeMessage(1, "Upgrade in process!");
        host_.SetUpgradeMessageColour(1, animationColour_);
        host_.SetUpgradeMessage(2, "Please wait a moment.");
        host_.SetUpgradeMessageColour(2, animationColour_);
    } else {
        programmingTicks_ = 0;
    }
}

// The device writes its flash: a blinking status and, below the warning,
// how long it has taken so far.
void UpgradeEngine::AnimateProgramming() {
    // Ticks wrap at 10, so the status turns red on tick 5 and black on tick 0: one blink every ten
    // ticks.
    if (animationTicks_ >= 10) {
        animationTicks_ = 0;
    }
    if (animationTicks_ == 5) {
        host_.SetUpgradeStatusColour(kRed);
    } else if (animationTicks_ == 0) {
        host_.SetUpgradeStatusColour(kBlack);
    }
    // Between the parts the kernel is still the device's work in hand.
    const bool application = state_.UpgradePart == 2 && phase_ != TransferPhase::AwaitingNextPart;
    host_.SetPartStatus(application ? "Programming AIS Application" : "Programming AIS Kernel");
    host_.SetUpgradeMessageColour(1, kRed);
    host_.SetUpgradeMessage(1, "Do not turn off or disconnect the device !");
    char waited[64];
    // Ten 100 ms ticks make a second, so 47 ticks show "Programming for 4 s".
    std::snprintf(waited, sizeof waited, "Programming for %d s", programmingTicks_ / 10);
    host_.SetUpgradeMessageColour(2, kRed);
    host_.SetUpgradeMessage(2, waited);
    host_.SetUpgradeStatus("System Programming, Please Wait...");
}

}  // namespace tideload
