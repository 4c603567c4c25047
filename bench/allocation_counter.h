#pragma once

// Counts the calls of the global operator new (replaced in
// allocation_counter.cpp) while counting is on.

#include <cstdint>

namespace tideload::bench {

void StartCountingAllocations();
// Stops counting and answers the calls counted since the start.
std::uint64_t StopCountingAllocations();

}  // namespace tideload::bench
