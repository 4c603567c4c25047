#pragma once

#include <chrono>
#include <functional>

namespace tideload::test {

// Runs the main thread's hand-overs (the port's events) until `done` holds
// or the limit passes; gives `done`'s last answer.
bool PumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

// Runs hand-overs for a while, for tests that check nothing more arrives.
void PumpFor(std::chrono::milliseconds span);

}  // namespace tideload::test
