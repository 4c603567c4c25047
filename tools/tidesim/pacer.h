#pragma once

#include <chrono>
#include <cstddef>

#include "tidesim/byte_queue.h"

namespace tideload::sim {

// Holds one direction of the link to a UART's rate: with 10 bits per byte
// (start, 8 data, stop) no byte passes before its time slot. A pacer without
// a rate lets everything through at once.
class Pacer {
public:
    explicit Pacer(int baud);

    bool Limited() const { return byte_time_.count() > 0; }
    // How many bytes may pass at now.
    std::size_t Allowed(TimePoint now) const;
    // count bytes passed at now.
    void Passed(std::size_t count, TimePoint now);
    // The earliest time at which count bytes (at least one) may pass.
    TimePoint ReadyFor(std::size_t count, TimePoint now) const;

private:
    TimePoint Start(TimePoint now) const;

    std::chrono::nanoseconds byte_time_{0};
    TimePoint line_free_{};  // when the last byte that passed has finished
};

}  // namespace tideload::sim
