#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "tidesim/byte_queue.h"

namespace tideload::sim {

// A noisy serial line: each byte is lost with probability drop, or else has
// one bit flipped with probability flip.
struct NoiseConfig {
    double flip = 0.0;
    double drop = 0.0;
    std::uint32_t seed = 20240611u;  // the same seed gives the same damage
};

// Empty when the configuration is usable, else what is wrong.
std::string CheckNoise(const NoiseConfig& config);

// One direction of the line. Each direction draws from its own stream
// (seed and stream number), so the damage done to one does not depend on the
// other's traffic.
class LineNoise {
  public:
    LineNoise(const NoiseConfig& config, std::uint32_t stream);

    bool Active() const { return flip_below_ > 0 || drop_below_ > 0; }
    // Appends bytes to out as the far end receives them.
    void Pass(std::string_view bytes, ByteQueue& out);

    std::uint64_t Passed() const { return passed_; }
    std::uint64_t Flipped() const { return flipped_; }
    std::uint64_t Dropped() const { return dropped_; }

  private:
    // A byte is dropped when a 32-bit draw is below drop_below_, flipped when
    // it is below drop_below_ + flip_below_.
    std::uint64_t drop_below_;
    std::uint64_t flip_below_;
    std::mt19937 random_;
    std::uint64_t passed_ = 0;
    std::uint64_t flipped_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace tideload::sim
