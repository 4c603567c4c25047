#pragma once

#include <cstdint>

namespace tideload::sim {

// Draws from a seed that give the same results with every compiler and
// library: the generator is splitmix64, written out here, and every draw is
// made from its raw words (the standard distributions may differ between
// libraries). Each (seed, stream) pair is a sequence of its own, cheap enough
// to start one per trouble of the chaos table.
class RandomDraw {
  public:
    explicit RandomDraw(std::uint32_t seed, std::uint32_t stream = 0);

    // One raw word, to seed another stream with.
    std::uint32_t Word();
    // A fraction from 0 up to, not including, 1.
    double Fraction();
    // True with the given probability (0 never, 1 always).
    bool Chance(double probability);
    // A whole number from low to high, both included (low <= high, less
    // than 2^32 apart).
    std::int64_t Between(std::int64_t low, std::int64_t high);
    // A number from low up to high.
    double Within(double low, double high);

  private:
    std::uint64_t state_;
};

}  // namespace tideload::sim
