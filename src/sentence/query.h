#pragma once

#include <span>

#include "sentence/record.h"

namespace tideload {

// The parser of the query form "$aaBBQ,fff": the one data field, the
// formatter asked for, goes into the query body. A requested formatter of
// more than three characters is refused.
bool ParseQuery(std::span<char> line, SentenceRecord& record);

}  // namespace tideload
