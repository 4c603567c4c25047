#include <array>
#include <string>

#include "wizard/form1.h"

namespace tideload {

namespace {

// What closing does to the transponder, whatever the transfer is doing.
constexpr std::string_view kClosingStops =
    "Closing now stops the upgrade part-way and can leave the transponder without working "
    "firmware until the upgrade is run again.";

struct TransferSituation {
    std::string_view running;  // what runs right now
    std::string_view advice;   // what to do after closing anyway; may be empty
};

// Row 0: blocks are in flight; row 1: the device programs its flash.
constexpr std::array<TransferSituation, 2> kSituations{{
    {"An upgrade is running: the new firmware is being sent to the transponder.", ""},
    {"An upgrade is running: the transponder is programming its flash.",
     " If you close, leave it powered for at least 5 minutes before you restart it."},
}};

}  // namespace

std::string TForm1::TransferCloseQuestion() const {
    const TransferSituation& situation = kSituations[engine_.DeviceProgramming() ? 1 : 0];
    return std::string(situation.running) + "\n" + std::string(kClosingStops) +
           std::string(situation.advice) + "\n\nClose anyway?";
}

void TForm1::FollowTransfer() {
    const bool wanted = TransferRunning() && !windowGone_;
    if (wanted == transferGuarded_) {
        return;
    }
    transferGuarded_ = wanted;
    TransferGuard* guard = Application().Guard();
    if (guard == nullptr) {
        return;
    }
    if (wanted) {
        guard->Begin();
    } else {
        guard->End();
    }
}

}  // namespace tideload
