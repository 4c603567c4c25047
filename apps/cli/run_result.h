#pragma once

#include "engine/upgrade_outcome.h"

namespace tideload {

// tideload-cli's exit codes: what a script may conclude about the device.
enum ExitCode : int {
    ExitFinished = 0,      // both parts programmed (and the new version confirmed, if asked)
    ExitUnchanged = 1,     // failed before the first block went out: the device is as it was
    ExitUsage = 2,         // bad options
    ExitPartial = 3,       // failed or stopped after the first block: it may hold part of an image
    ExitNotConfirmed = 4,  // finished, but the device did not report the version installed
};

ExitCode ExitCodeOf(const UpgradeOutcome& outcome);

// What the technician does after a run that left the device with a partial image.
inline constexpr char kPartialImageAdvice[] =
    "The device may hold a partial image: run the upgrade again, with the bootloader edition "
    "(--bootloader) if the device no longer starts.";

}  // namespace tideload
