#pragma once

#include "engine/upgrade_record.h"

namespace tideload {

// What the technician does after a run that left the device with a partial image.
inline constexpr char kPartialImageAdvice[] =
    "The device may hold a partial image: run the upgrade again, with the bootloader edition "
    "(--bootloader) if the device no longer starts.";

}  // namespace tideload
