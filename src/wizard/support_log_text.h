#pragma once

#include <string>

#include "engine/upgrade_record.h"
#include "wizard/support_log.h"

namespace tideload {

// The support log of a run as one text file: a summary a person reads
// first, the record as one JSON line, then every line received (<) and
// sent (>) with its time in seconds since the run began.
std::string SupportLogText(const UpgradeRecord& record, const SupportLog& log);

// The name offered when the log is saved: the device's serial number and the
// local date and time, "tideload-SN12345-20261218-093005.log".
std::string SupportLogFileName(const UpgradeRecord& record);

}  // namespace tideload
