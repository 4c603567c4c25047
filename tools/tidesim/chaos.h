#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tidesim/device_model.h"
#include "tidesim/line_noise.h"

namespace tideload::sim {

// The upgrader's time limits at its --time-scale. Chaos delays are drawn as
// fractions of them, so that some stay within a limit and some pass it.
struct HostLimits {
    std::chrono::milliseconds block_wait;      // without a new block the transfer ends
    std::chrono::milliseconds programming;     // after the end block, and between the parts
    std::chrono::milliseconds identification;  // for the identity block
    std::chrono::milliseconds confirmation;    // for the new version after the upgrade

    static HostLimits AtScale(double time_scale);
};

inline constexpr int kChaosLevels = 4;  // 0 gentle .. 3 brutal

struct ChaosSettings {
    std::uint32_t seed = 0;
    int level = 1;
    double time_scale = 1.0;
    // Block faults fall on blocks 1 to this: the test package's parts have 33.
    int blocks = 33;
};

// Empty when the settings are usable, else what is wrong.
std::string CheckChaos(const ChaosSettings& settings);

// One drawn trouble, in words.
struct ChaosChoice {
    std::string_view trouble;
    std::string detail;
};

// Draws a device from the seed: each trouble of the table, with its
// probability at the level, changes the configuration and the line noise it
// is given. Each trouble draws from a stream of its own, named after it, so a
// seed gives the same trouble, with the same details, at every level that
// draws it and whatever rows the table gains; and as no probability falls
// from one level to the next, a seed's troubles at one level are among its
// troubles at the next. Where two troubles set the same fault (a delay within
// a limit and one past it) the later in the table holds. The line noise's
// seed and the reply jitter's seed come from the seed too.
std::vector<ChaosChoice> DrawChaos(const ChaosSettings& settings, DeviceConfig& config,
                                   NoiseConfig& noise);

// The table, for tests and the help text.
struct ChaosTrouble {
    std::string_view name;
    std::string_view effect;
    std::array<double, kChaosLevels> probability;
};
std::span<const ChaosTrouble> ChaosTroubles();

std::string ChaosHelp();

}  // namespace tideload::sim
