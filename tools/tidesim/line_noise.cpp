#include "tidesim/line_noise.h"

namespace tideload::sim {
namespace {

// Probabilities become thresholds on mt19937's raw 32-bit output, which the
// standard fixes: a seed damages the same bytes with every library, unlike the
// distributions, whose results each library may choose.
constexpr double kDraws = 4294967296.0;

std::uint64_t Threshold(double probability) {
    if (!(probability > 0.0)) {
        return 0;
    }
    if (probability >= 1.0) {
        return static_cast<std::uint64_t>(kDraws);
    }
    return static_cast<std::uint64_t>(probability * kDraws);
}

}  // namespace

std::string CheckNoise(const NoiseConfig& config) {
    const bool in_range =
        config.flip >= 0.0 && config.flip <= 1.0 && config.drop >= 0.0 && config.drop <= 1.0;
    if (!in_range || config.flip + config.drop > 1.0) {
        return "--flip " + std::to_string(config.flip) + " and --drop " +
               std::to_string(config.drop) + ": each a probability from 0 to 1, together at most 1";
    }
    return {};
}

LineNoise::LineNoise(const NoiseConfig& config, std::uint32_t stream)
    : drop_below_(Threshold(config.drop)), flip_below_(Threshold(config.flip)) {
    std::seed_seq seeds{config.seed, stream};
    random_.seed(seeds);
}

void LineNoise::Pass(std::string_view bytes, ByteQueue& out) {
    passed_ += bytes.size();
    if (!Active()) {
        out.Append(bytes);
        return;
    }
    for (const char byte : bytes) {
        const std::uint64_t draw = random_();
        if (draw < drop_below_) {
            ++dropped_;
            continue;
        }
        char kept = byte;
        if (draw < drop_below_ + flip_below_) {
            ++flipped_;
            kept = static_cast<char>(byte ^ (1 << (random_() % 8)));
        }
        out.Append(std::string_view(&kept, 1));
    }
}

}  // namespace tideload::sim
