/*
 * Paces bytes to a UART rate with ten bits a byte. line_free_ is when the line can start its next
 * byte. While armed_, that start stays put as time passes, so bytes queued since then are counted
 * as line time already spent. Allowed says how many bytes may go now, Passed moves line_free_ past
 * the bytes sent, and ReadyFor says when count bytes will be allowed.
 */
#include "tidesim/pacer.h"

#include <algorithm>
#include <limits>

namespace tideload::sim {

Pacer::Pacer(int baud) {
    if (baud > 0) {
        // At 9600 baud: 10,000,000,000 / 9600 = 1,041,666 ns a byte. Three milliseconds after the
        // start, Allowed gives 1 + 3,000,000 / 1,041,666 = 3 bytes.
        byte_time_ = std::chrono::nanoseconds(10'000'000'000LL / baud);
    }
}

void Pacer::Arm(TimePoint now) {
    if (!armed_) {
        line_free_ = std::max(line_free_, now);
        armed_ = true;
    }
}

TimePoint Pacer::Start(TimePoint now) const {
    return armed_ ? line_free_ : std::max(line_free_, now);
}

std::size_t Pacer::Allowed(TimePoint now) const {
    if (!Limited()) {
        return std::numeric_limits<std::size_t>::max();
    }
    const TimePoint start = Start(now);
    if (start > now) {
        return 0;
    }
    return 1 + static_cast<std::size_t>((now - start) / byte_time_);
}

void Pacer::Passed(std::size_t count, TimePoint now, bool more_waiting) {
    if (!Limited()) {
        return;
    }
    line_free_ = Start(now) + byte_time_ * static_cast<long long>(count);
    armed_ = more_waiting;
}

TimePoint Pacer::ReadyFor(std::size_t count, TimePoint now) const {
    if (!Limited()) {
        return now;
    }
    const std::size_t wanted = std::max<std::size_t>(count, 1);
    return Start(now) + byte_time_ * static_cast<long long>(wanted - 1);
}

}  // namespace tideload::sim
