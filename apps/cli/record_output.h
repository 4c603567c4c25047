#pragma once

#include <string>

#include "cli_options.h"
#include "engine/upgrade_record.h"
#include "wizard/support_log.h"

namespace tideload {

// Whether --log names a folder (one log per port, named after the device)
// rather than a file.
bool LogIsFolder(const std::string& log);

// Writes what the command line asked for at the end of a run: the record as
// JSON on standard output (--json) and the support log (--log). A write that
// fails is told on standard error; the exit code stays the device's.
void WriteRecordOutputs(const Options& options, const UpgradeRecord& record,
                        const SupportLog& lines);

}  // namespace tideload
