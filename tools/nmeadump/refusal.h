#pragma once

// Why the sentence layer refused a line. The layer answers a plain refusal;
// the tool repeats the layer's checks on a copy of the line to name the one
// that failed.

#include <string>

namespace tideload::nmeadump {

// line: NUL-terminated, ending with CR LF, at most 82 characters, beginning
// with "$" or "!".
std::string RefusalReason(const char* line);

}  // namespace tideload::nmeadump
