/*
 * Implements the splitmix64 draws: Word advances a 64-bit counter and mixes it, and every other
 * draw is built only from the upper 32 bits Word returns.
 */
#include "tidesim/random_draw.h"

namespace tideload::sim {
namespace {

constexpr double kWords = 4294967296.0;

}  // namespace

// Seed in the high half and stream in the low half, so distinct pairs start from distinct states.
RandomDraw::RandomDraw(std::uint32_t seed, std::uint32_t stream)
    : state_(std::uint64_t{seed} << 32 | stream) {}

std::uint32_t RandomDraw::Word() {
    std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    z ^= z >> 31;
    return static_cast<std::uint32_t>(z >> 32);
}

double RandomDraw::Fraction() {
    return static_cast<double>(Word()) / kWords;
}

bool RandomDraw::Chance(double probability) {
    return Fraction() < probability;
}

std::int64_t RandomDraw::Between(std::int64_t low, std::int64_t high) {
    // Scaling a word keeps every result equally likely to within 2^-32, and
    // needs no rejection loop.
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    // Example: low 1, high 6 gives span 6; a word of 2^31 gives (2^31 * 6) >> 32 = 3, so the
    // result is 4.
    return low + static_cast<std::int64_t>((std::uint64_t{Word()} * span) >> 32);
}

double RandomDraw::Within(double low, double high) {
    return low + (high - low) * Fraction();
}

}  // namespace tideload::sim
