#pragma once

#include <chrono>
#include <cstddef>

#include "tidesim/byte_queue.h"

namespace tideload::sim {

// Holds one direction of the link to a UART's rate: with 10 bits per byte
// (start, 8 data, stop) no byte passes before its time slot. The slots of a
// run of bytes count from the moment the first of them was waiting on an idle
// line, so a late wake-up loses no time, and an idle line earns no credit for
// a burst. A pacer without a rate lets everything through at once.
class Pacer {
  public:
    explicit Pacer(int baud);

    bool Limited() const { return byte_time_.count() > 0; }
    // Bytes are waiting at now (call before Allowed and ReadyFor).
    void Arm(TimePoint now);
    // How many bytes may pass at now.
    std::size_t Allowed(TimePoint now) const;
    // count bytes passed at now; more_waiting: bytes still wait behind them.
    void Passed(std::size_t count, TimePoint now, bool more_waiting);
    // The earliest time at which count bytes (at least one) may have passed.
    TimePoint ReadyFor(std::size_t count, TimePoint now) const;

  private:
    TimePoint Start(TimePoint now) const;

    std::chrono::nanoseconds byte_time_{0};
    TimePoint line_free_{};  // slot of the next byte
    bool armed_ = false;
};

}  // namespace tideload::sim
