#include "run_result.h"

namespace tideload {

ExitCode ExitCodeOf(const UpgradeOutcome& outcome) {
    if (outcome.finished) {
        return outcome.confirmation == Confirmation::Off ||
                       outcome.confirmation == Confirmation::Confirmed
                   ? ExitFinished
                   : ExitNotConfirmed;
    }
    return outcome.firstBlockSent ? ExitPartial : ExitUnchanged;
}

}  // namespace tideload
