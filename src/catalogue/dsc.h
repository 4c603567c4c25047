#pragma once

// Digital selective calling sentences: parsers of DSC and DSE. Neither is
// stored nor composed: the upgrade never sends them, and the store has no
// block for their group.

#include <span>

#include "sentence/record.h"

namespace tideload {

bool ParseDsc(std::span<char> line, SentenceRecord& record);
bool ParseDse(std::span<char> line, SentenceRecord& record);

}  // namespace tideload
