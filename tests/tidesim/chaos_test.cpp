#include "tidesim/chaos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "careful_host.h"
#include "sim_test_support.h"

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;

struct Drawn {
    DeviceConfig config;
    NoiseConfig noise;
    std::vector<ChaosChoice> drew;
};

Drawn Draw(std::uint32_t seed, int level, double time_scale = 1.0, int blocks = 33) {
    Drawn drawn;
    drawn.drew = DrawChaos(
        ChaosSettings{.seed = seed, .level = level, .time_scale = time_scale, .blocks = blocks},
        drawn.config, drawn.noise);
    return drawn;
}

bool Drew(const Drawn& drawn, std::string_view trouble) {
    return std::any_of(drawn.drew.begin(), drawn.drew.end(),
                       [trouble](const ChaosChoice& choice) { return choice.trouble == trouble; });
}

std::string Describe(const std::vector<ChaosChoice>& drew) {
    std::string text;
    for (const ChaosChoice& choice : drew) {
        text += std::string(choice.trouble) + ": " + choice.detail + "\n";
    }
    return text;
}

std::string Where(const BlockFault& fault) {
    return std::to_string(fault.block) + "@" + std::to_string(fault.part);
}

// Every setting a trouble may change, in one text.
std::string Fingerprint(const Drawn& d) {
    const FaultPlan& f = d.config.faults;
    std::string text = std::to_string(d.config.latency.count()) + " " +
                       std::to_string(d.config.latency_jitter.count()) + " " +
                       std::to_string(d.config.jitter_seed) + " " + std::to_string(d.noise.seed) +
                       " " + std::to_string(d.noise.flip) + " " + std::to_string(d.noise.drop) +
                       " " + std::to_string(d.config.traffic.interval_ms) + " " +
                       std::to_string(d.config.traffic.targets) + " " +
                       std::to_string(f.program_delay.count()) + " " +
                       std::to_string(f.late_ack_delay.count()) + " " +
                       std::to_string(d.config.restart_time.count());
    for (const BlockFault* fault : {&f.wrong_count, &f.stall, &f.hang_up, &f.fail_at, &f.dup_ack,
                                    &f.reboot, &f.partial_line, &f.late_ack}) {
        text += " " + Where(*fault);
    }
    for (const BlockFault& fault : f.resend) {
        text += " r" + Where(fault);
    }
    for (const int part :
         {f.sum_mismatch_part, f.upgrade_fail_part, f.early_done_part, f.reboot_programming_part}) {
        text += " " + std::to_string(part);
    }
    for (const bool flag :
         {f.fail_between, f.keeps_old_version, f.stray_after_yes, f.ack_with_sum, f.noise}) {
        text += flag ? " 1" : " 0";
    }
    return text;
}

TEST(ChaosTest, TheSameSeedDrawsTheSameDeviceAndOtherSeedsOthers) {
    std::set<std::string> descriptions;
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const Drawn first = Draw(seed, 1);
        const Drawn again = Draw(seed, 1);
        EXPECT_EQ(Describe(first.drew), Describe(again.drew)) << "seed " << seed;
        EXPECT_EQ(Fingerprint(first), Fingerprint(again)) << "seed " << seed;
        descriptions.insert(Describe(first.drew));
    }
    EXPECT_GE(descriptions.size(), 195u) << "seeds draw alike";
}

// Campaigns name runs by seed: a seed must give the same device with every
// build, compiler and library.
TEST(ChaosTest, ASeedDrawsTheSameTroublesWithEveryBuild) {
    const Drawn drawn = Draw(13, 3);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"latency", "373 ms, 0.02 of the host's identification limit of 20000 ms"},
        {"jitter", "up to 1021 ms, 0.05 of the host's identification limit of 20000 ms"},
        {"slow-restart",
         "deaf and silent for 26038 ms, 0.09 of the host's confirmation limit of 300000 ms"},
        {"restart-overrun",
         "deaf and silent for 322285 ms, 1.07 of the host's confirmation limit of 300000 ms"},
        {"late-ack",
         "block 14 of the application acknowledged 37011 ms, 0.74 of the host's block limit of "
         "50000 ms"},
        {"ack-overrun",
         "block 15 of the application acknowledged 69291 ms, 1.39 of the host's block limit of "
         "50000 ms"},
        {"flip", "0.000076 per byte, either way"},
        {"drop", "0.000091 per byte, either way"},
        {"resend", "block 24 of the kernel"},
        {"fail-at-block", "block 10 of the application"},
        {"sum-mismatch", "application"},
        {"early-done", "application"},
        {"half-line", "block 1 of the kernel"},
        {"stray-status", "yes"},
        {"ack-with-sum", "yes"},
        {"busy-channel", "every 472 ms, 11 other ships"},
    };
    std::vector<std::pair<std::string, std::string>> drew;
    for (const ChaosChoice& choice : drawn.drew) {
        drew.emplace_back(choice.trouble, choice.detail);
    }
    EXPECT_EQ(drew, expected);
    // The later of two troubles on one fault holds.
    const FaultPlan& faults = drawn.config.faults;
    EXPECT_EQ(faults.late_ack.block, 15);
    EXPECT_EQ(faults.late_ack.part, 2);
    EXPECT_EQ(faults.late_ack_delay, 69291ms);
    EXPECT_EQ(drawn.config.restart_time, 322285ms);
    EXPECT_EQ(drawn.noise.seed, 2346356277u);
    EXPECT_EQ(drawn.config.jitter_seed, 3643669063u);
}

TEST(ChaosTest, AHigherLevelKeepsEveryTroubleOfTheLowerOneAsItWas) {
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        for (int level = 0; level + 1 < kChaosLevels; ++level) {
            const Drawn lower = Draw(seed, level);
            const Drawn higher = Draw(seed, level + 1);
            for (const ChaosChoice& choice : lower.drew) {
                const auto same = std::find_if(
                    higher.drew.begin(), higher.drew.end(), [&](const ChaosChoice& other) {
                        return other.trouble == choice.trouble && other.detail == choice.detail;
                    });
                EXPECT_NE(same, higher.drew.end())
                    << "seed " << seed << " level " << level + 1 << " lost " << choice.trouble;
            }
        }
    }
}

TEST(ChaosTest, EachTroubleIsDrawnAsOftenAsTheTableSays) {
    constexpr int kSeeds = 5000;
    const auto troubles = ChaosTroubles();
    for (int level = 0; level < kChaosLevels; ++level) {
        std::map<std::string_view, int> counts;
        for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
            for (const ChaosChoice& choice : Draw(seed, level).drew) {
                ++counts[choice.trouble];
            }
        }
        for (const ChaosTrouble& trouble : troubles) {
            const double expected = trouble.probability[static_cast<std::size_t>(level)];
            const double seen = static_cast<double>(counts[trouble.name]) / kSeeds;
            // About four standard deviations at the worst (p = 0.5) over 5000 draws.
            EXPECT_NEAR(seen, expected, 0.03) << trouble.name << " at level " << level;
            if (expected == 0.0) {
                EXPECT_EQ(counts[trouble.name], 0) << trouble.name << " at level " << level;
            }
        }
    }
}

TEST(ChaosTest, DelaysAreSharesOfTheHostLimitsAtItsTimeScale) {
    struct Case {
        std::string_view trouble;
        // The other trouble that sets the same delay (later in the table wins).
        std::string_view other;
        bool other_is_later;
        std::chrono::milliseconds (*value)(const DeviceConfig&);
        std::chrono::milliseconds HostLimits::*limit;
        double low;
        double high;
    };
    const auto program_delay = [](const DeviceConfig& c) { return c.faults.program_delay; };
    const auto late_ack_delay = [](const DeviceConfig& c) { return c.faults.late_ack_delay; };
    const Case cases[] = {
        {"latency",
         {},
         false,
         [](const DeviceConfig& c) { return c.latency; },
         &HostLimits::identification,
         0.005,
         0.05},
        {"jitter",
         {},
         false,
         [](const DeviceConfig& c) { return c.latency_jitter; },
         &HostLimits::identification,
         0.01,
         0.1},
        {"slow-programming", "programming-overrun", true, program_delay, &HostLimits::programming,
         0.02, 0.8},
        {"programming-overrun", "slow-programming", false, program_delay, &HostLimits::programming,
         1.05, 1.4},
        {"late-ack", "ack-overrun", true, late_ack_delay, &HostLimits::block_wait, 0.1, 0.8},
        {"ack-overrun", "late-ack", false, late_ack_delay, &HostLimits::block_wait, 1.05, 1.4},
    };
    for (const double scale : {1.0, 0.05}) {
        const HostLimits limits = HostLimits::AtScale(scale);
        std::map<std::string_view, int> drawn_count;
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            const Drawn drawn = Draw(seed, 3, scale);
            for (const Case& c : cases) {
                const double limit = static_cast<double>((limits.*c.limit).count());
                const auto value = static_cast<double>(c.value(drawn.config).count());
                const bool other = !c.other.empty() && Drew(drawn, c.other);
                if (!Drew(drawn, c.trouble)) {
                    if (!other) {
                        EXPECT_EQ(value, 0.0) << c.trouble << " not drawn, seed " << seed;
                    }
                    continue;
                }
                if (other && c.other_is_later) {
                    continue;
                }
                ++drawn_count[c.trouble];
                EXPECT_GE(value, c.low * limit - 1.0)
                    << c.trouble << ", seed " << seed << ", scale " << scale;
                EXPECT_LE(value, c.high * limit + 1.0)
                    << c.trouble << ", seed " << seed << ", scale " << scale;
            }
        }
        for (const Case& c : cases) {
            EXPECT_GT(drawn_count[c.trouble], 5) << c.trouble << " seldom drawn, scale " << scale;
        }
    }
}

TEST(ChaosTest, EachTroubleSetsItsFaultOnADrawnBlockOrPart) {
    // Each trouble shows in one fault: a block fault, a part fault, a flag,
    // or something else the check says.
    struct Case {
        std::string_view trouble;
        BlockFault FaultPlan::*block;
        int FaultPlan::*part;
        bool FaultPlan::*flag;
        bool (*shows)(const Drawn&);
    };
    const Case cases[] = {
        {"dup-ack", &FaultPlan::dup_ack, nullptr, nullptr, nullptr},
        {"wrong-count", &FaultPlan::wrong_count, nullptr, nullptr, nullptr},
        {"restart-at-block", &FaultPlan::reboot, nullptr, nullptr, nullptr},
        {"fail-at-block", &FaultPlan::fail_at, nullptr, nullptr, nullptr},
        {"half-line", &FaultPlan::partial_line, nullptr, nullptr, nullptr},
        {"hang-up", &FaultPlan::hang_up, nullptr, nullptr, nullptr},
        {"late-ack", &FaultPlan::late_ack, nullptr, nullptr, nullptr},
        {"ack-overrun", &FaultPlan::late_ack, nullptr, nullptr, nullptr},
        {"restart-programming", nullptr, &FaultPlan::reboot_programming_part, nullptr, nullptr},
        {"sum-mismatch", nullptr, &FaultPlan::sum_mismatch_part, nullptr, nullptr},
        {"upgrade-fail", nullptr, &FaultPlan::upgrade_fail_part, nullptr, nullptr},
        {"early-done", nullptr, &FaultPlan::early_done_part, nullptr, nullptr},
        {"fail-between", nullptr, nullptr, &FaultPlan::fail_between, nullptr},
        {"keeps-old-version", nullptr, nullptr, &FaultPlan::keeps_old_version, nullptr},
        {"stray-status", nullptr, nullptr, &FaultPlan::stray_after_yes, nullptr},
        {"ack-with-sum", nullptr, nullptr, &FaultPlan::ack_with_sum, nullptr},
        {"noise-lines", nullptr, nullptr, &FaultPlan::noise, nullptr},
        {"flip", nullptr, nullptr, nullptr,
         [](const Drawn& d) { return d.noise.flip >= 0.00001 && d.noise.flip <= 0.0001; }},
        {"drop", nullptr, nullptr, nullptr,
         [](const Drawn& d) { return d.noise.drop >= 0.00001 && d.noise.drop <= 0.0001; }},
        {"busy-channel", nullptr, nullptr, nullptr,
         [](const Drawn& d) {
             const TrafficConfig& t = d.config.traffic;
             return t.interval_ms >= 250 && t.interval_ms <= 1000 && t.targets >= 3 &&
                    t.targets <= 12;
         }},
    };
    // The delays are checked above; the requests to resend below.
    const std::set<std::string_view> elsewhere = {
        "latency",      "jitter",          "slow-programming", "programming-overrun",
        "slow-restart", "restart-overrun", "resend",           "resend-storm"};
    for (const ChaosTrouble& trouble : ChaosTroubles()) {
        const bool listed = std::any_of(std::begin(cases), std::end(cases),
                                        [&](const Case& c) { return c.trouble == trouble.name; });
        EXPECT_TRUE(listed || elsewhere.count(trouble.name) == 1)
            << trouble.name << " is checked nowhere";
    }
    constexpr int kBlocks = 5;
    std::set<int> blocks_seen;
    std::set<int> parts_seen;
    const auto block_in_range = [&](const BlockFault& fault) {
        blocks_seen.insert(fault.block);
        parts_seen.insert(fault.part);
        return fault.block >= 1 && fault.block <= kBlocks && (fault.part == 1 || fault.part == 2);
    };
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const Drawn drawn = Draw(seed, 3, 1.0, kBlocks);
        const FaultPlan& faults = drawn.config.faults;
        for (const Case& c : cases) {
            const bool drew = Drew(drawn, c.trouble);
            bool shows = false;
            if (c.block != nullptr) {
                shows = (faults.*c.block).block != 0;
                if (shows) {
                    EXPECT_TRUE(block_in_range(faults.*c.block)) << c.trouble << ", seed " << seed;
                }
            } else if (c.part != nullptr) {
                shows = faults.*c.part != 0;
                EXPECT_TRUE(faults.*c.part >= 0 && faults.*c.part <= 2) << c.trouble;
            } else if (c.flag != nullptr) {
                shows = faults.*c.flag;
            } else {
                shows = c.shows(drawn);
            }
            const bool overlapping = (c.trouble == "late-ack" && Drew(drawn, "ack-overrun")) ||
                                     (c.trouble == "ack-overrun" && Drew(drawn, "late-ack"));
            if (!overlapping) {
                EXPECT_EQ(shows, drew) << c.trouble << ", seed " << seed << "\n"
                                       << Describe(drawn.drew);
            }
        }
        // A storm asks for one block at least 11 times, the others 1 to 3 blocks once.
        std::map<std::pair<int, int>, int> asked;
        for (const BlockFault& fault : faults.resend) {
            EXPECT_TRUE(block_in_range(fault)) << "resend, seed " << seed;
            ++asked[{fault.block, fault.part}];
        }
        const bool storm = std::any_of(asked.begin(), asked.end(),
                                       [](const auto& entry) { return entry.second >= 11; });
        EXPECT_EQ(storm, Drew(drawn, "resend-storm")) << "seed " << seed;
        if (!storm) {
            const std::size_t most = Drew(drawn, "resend") ? 3 : 0;
            const std::size_t least = Drew(drawn, "resend") ? 1 : 0;
            EXPECT_GE(faults.resend.size(), least) << "seed " << seed;
            EXPECT_LE(faults.resend.size(), most) << "seed " << seed;
        }
    }
    EXPECT_EQ(blocks_seen, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(parts_seen, (std::set<int>{1, 2}));
}

TEST(ChaosTest, RefusesSettingsOutOfRangeAndSaysWhich) {
    struct Case {
        const char* legend;
        ChaosSettings settings;
        const char* said;
    };
    const Case cases[] = {
        {"level below 0", {.level = -1}, "--chaos-level -1: 0 (gentle) to 3 (brutal)"},
        {"level above 3", {.level = 4}, "--chaos-level 4"},
        {"time scale 0", {.time_scale = 0.0}, "--chaos-time-scale 0: from 0.001 to 100"},
        {"time scale not a number", {.time_scale = std::nan("")}, "--chaos-time-scale nan"},
        {"no blocks", {.blocks = 0}, "--chaos-blocks 0: from 1 to 20000"},
    };
    for (const Case& c : cases) {
        const std::string error = CheckChaos(c.settings);
        EXPECT_NE(error.find(c.said), std::string::npos) << c.legend << ": " << error;
    }
    EXPECT_EQ(CheckChaos(ChaosSettings{.level = 3, .time_scale = 0.001, .blocks = 20000}), "");
}

// The campaign wants both outcomes: level 0 must always let a careful host
// finish, level 1 mostly, level 3 seldom.
TEST(ChaosTest, ACarefulHostFinishesAsOftenAsTheLevelPromises) {
    struct Case {
        int level;
        std::uint32_t seeds;
        double least;
        double most;
    };
    const Case cases[] = {
        {0, 40, 1.0, 1.0},
        {1, 120, 0.45, 0.85},
        {3, 60, 0.0, 0.35},
    };
    for (const Case& c : cases) {
        std::uint32_t finished = 0;
        std::string failures;
        for (std::uint32_t seed = 1; seed <= c.seeds; ++seed) {
            Drawn drawn = Draw(seed, c.level);
            testing::RecordingObserver observer;
            TimePoint now = TimePoint{} + 1h;
            DeviceModel model(drawn.config, observer, now, 1765767600);
            testing::CarefulHost host(model, now, 1.0, drawn.noise);
            const auto result = host.Upgrade(testing::TestImage(32 * 256, seed),
                                             testing::TestImage(32 * 256, ~seed),
                                             drawn.config.identity.new_firmware);
            const RunRecord& record = model.Record();
            if (result.finished) {
                ++finished;
                // A finished run is a whole upgrade in the device's own account.
                ASSERT_GE(record.parts.size(), 2u) << "seed " << seed;
                for (const PartRecord& part : record.parts) {
                    EXPECT_EQ(part.programmed_after_sum, part.image_complete) << "seed " << seed;
                    EXPECT_FALSE(part.programmed_without_sum) << "seed " << seed;
                }
                EXPECT_TRUE(record.parts.back().programmed_after_sum) << "seed " << seed;
                EXPECT_TRUE(record.reported_new_version) << "seed " << seed;
            } else if (failures.size() < 2000) {
                failures += "seed " + std::to_string(seed) + ": " + result.failure + "\n";
            }
        }
        const double share = static_cast<double>(finished) / c.seeds;
        EXPECT_GE(share, c.least) << "level " << c.level << "\n" << failures;
        EXPECT_LE(share, c.most) << "level " << c.level;
    }
}

}  // namespace
}  // namespace tideload::sim
