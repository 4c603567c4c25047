#pragma once

#include "engine/upgrade_record.h"
#include "json/json_writer.h"

namespace tideload {

// The record of a run as one JSON object (docs/upgrade-record.schema.json
// describes it): what scripts and service depots read instead of the text
// meant for people. A value not known (a version never read, a port that
// did not fail) is null.
void WriteRecordJson(JsonWriter& out, const UpgradeRecord& record);

// "2026-12-18T09:30:05Z"
std::string UtcTimeText(std::chrono::system_clock::time_point time);

}  // namespace tideload
