#pragma once

// The waits between attempts to reach a feed or a broker that is away: the
// first is short, each next one twice as long up to a cap, and a success
// starts again from the first.

#include <chrono>

namespace tideload::nmeadump {

class Backoff {
  public:
    Backoff(std::chrono::seconds first = std::chrono::seconds(1),
            std::chrono::seconds cap = std::chrono::seconds(30))
        : first_(first), cap_(cap), next_(first) {}

    // The wait before the next attempt.
    std::chrono::seconds Next();
    // A connection was made.
    void Reset() { next_ = first_; }

  private:
    std::chrono::seconds first_;
    std::chrono::seconds cap_;
    std::chrono::seconds next_;
};

}  // namespace tideload::nmeadump
