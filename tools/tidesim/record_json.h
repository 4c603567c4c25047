#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tidesim/chaos.h"
#include "tidesim/run_record.h"

namespace tideload::sim {

// What the record says about the run besides the device's own account.
struct RecordHeader {
    std::optional<ChaosSettings> chaos{};  // empty: no --chaos, seed and level are null
    std::vector<ChaosChoice> drew{};
    std::string_view end{};  // how the run ended: "stopped", "hung-up", ...
};

// The record as one JSON object:
//   {"seed": 123, "level": 1, "time_scale": 1, "blocks": 33,
//    "drew": {"<trouble>": "<what was drawn>", ...},
//    "parts": [{"part": 1, "blocks_announced": 33, "blocks_received": 33,
//               "block_bytes_received": 8679, "image_complete": true,
//               "byte_sum_ok": true, "programmed_after_sum": true,
//               "programmed_without_sum": false, "last_status": -8888}, ...],
//    "restarted_after_upgrade": true, "reported_new_version": true,
//    "hung_up": false, "end": "upgrade-complete"}
// last_status is null for a part that was sent no status.
std::string RecordJson(const RecordHeader& header, const RunRecord& run);

}  // namespace tideload::sim
