#include "tidesim/chaos.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "tidesim/random_draw.h"

namespace tideload::sim {
namespace {

using std::chrono::milliseconds;

struct Context {
    RandomDraw& draw;
    const HostLimits& limits;
    int blocks;
    DeviceConfig& config;
    NoiseConfig& noise;
};

// Applies a drawn trouble and says what it drew.
using Apply = std::string (*)(Context&);

struct Row {
    ChaosTrouble trouble;
    // A careful host always gets through it: the trouble stays within the
    // host's limits and asks nothing of it that the protocol does not.
    bool survivable;
    Apply apply;
};

std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...) {
    char text[160];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

const char* PartName(int part) {
    return part == 1 ? "kernel" : "application";
}

int DrawPart(Context& c) {
    return static_cast<int>(c.draw.Between(1, 2));
}

BlockFault DrawBlock(Context& c) {
    const int block = static_cast<int>(c.draw.Between(1, c.blocks));
    return BlockFault{.block = block, .part = DrawPart(c)};
}

std::string Where(const BlockFault& fault) {
    return Text("block %d of the %s", fault.block, PartName(fault.part));
}

// A delay of low to high times a host limit.
milliseconds Share(Context& c, milliseconds limit, double low, double high) {
    return milliseconds(
        std::llround(static_cast<double>(limit.count()) * c.draw.Within(low, high)));
}

std::string Against(milliseconds delay, milliseconds limit, const char* name) {
    return Text(
        "%lld ms, %.2f of the host's %s limit of %lld ms", static_cast<long long>(delay.count()),
        limit.count() > 0 ? static_cast<double>(delay.count()) / static_cast<double>(limit.count())
                          : 0.0,
        name, static_cast<long long>(limit.count()));
}

std::string SetProgramDelay(Context& c, double low, double high) {
    c.config.faults.program_delay = Share(c, c.limits.programming, low, high);
    return "byte-sum answer and DBG 107=2 echo " +
           Against(c.config.faults.program_delay, c.limits.programming, "programming");
}

std::string SetRestartTime(Context& c, double low, double high) {
    c.config.restart_time = Share(c, c.limits.confirmation, low, high);
    return "deaf and silent for " +
           Against(c.config.restart_time, c.limits.confirmation, "confirmation");
}

std::string SetLateAck(Context& c, double low, double high) {
    c.config.faults.late_ack = DrawBlock(c);
    c.config.faults.late_ack_delay = Share(c, c.limits.block_wait, low, high);
    return Where(c.config.faults.late_ack) + " acknowledged " +
           Against(c.config.faults.late_ack_delay, c.limits.block_wait, "block");
}

std::string SetBlock(Context& c, BlockFault FaultPlan::*member) {
    c.config.faults.*member = DrawBlock(c);
    return Where(c.config.faults.*member);
}

std::string SetPart(Context& c, int FaultPlan::*member) {
    c.config.faults.*member = DrawPart(c);
    return PartName(c.config.faults.*member);
}

std::string SetFlag(Context& c, bool FaultPlan::*member) {
    c.config.faults.*member = true;
    return "yes";
}

std::string SetNoise(Context& c, double NoiseConfig::*member) {
    c.noise.*member = c.draw.Within(0.00001, 0.0001);
    return Text("%.6f per byte, either way", c.noise.*member);
}

std::string AddResends(Context& c, int count, int copies) {
    std::string detail;
    for (int i = 0; i < count; ++i) {
        const BlockFault fault = DrawBlock(c);
        for (int copy = 0; copy < copies; ++copy) {
            c.config.faults.resend.push_back(fault);
        }
        detail += (i == 0 ? "" : ", ") + Where(fault);
    }
    return copies == 1 ? detail : Text("%s asked for %d times", detail.c_str(), copies);
}

// One row per kind of trouble. Most rows only set a fault or a setting the
// simulator already has; the chance columns are for levels 0, 1, 2 and 3.
constexpr Row kRows[] = {
    {{"latency", "every reply late by 0.5-5% of the identification limit", {0.5, 0.7, 0.8, 0.9}},
     true,
     [](Context& c) {
         c.config.latency = Share(c, c.limits.identification, 0.005, 0.05);
         return Against(c.config.latency, c.limits.identification, "identification");
     }},
    {{"jitter",
      "each reply later still by up to 1-10% of the identification limit",
      {0.3, 0.5, 0.7, 0.9}},
     true,
     [](Context& c) {
         c.config.latency_jitter = Share(c, c.limits.identification, 0.01, 0.1);
         return "up to " +
                Against(c.config.latency_jitter, c.limits.identification, "identification");
     }},
    {{"slow-programming",
      "byte-sum answer and DBG 107=2 echo late by 2-80% of the programming limit",
      {0.3, 0.4, 0.5, 0.5}},
     true,
     [](Context& c) { return SetProgramDelay(c, 0.02, 0.8); }},
    {{"programming-overrun",
      "the same, late by 105-140% of the programming limit",
      {0.0, 0.03, 0.08, 0.15}},
     false,
     [](Context& c) { return SetProgramDelay(c, 1.05, 1.4); }},
    {{"slow-restart",
      "restarts (after the upgrade too) take 1-50% of the confirmation limit",
      {0.2, 0.3, 0.4, 0.5}},
     true,
     [](Context& c) { return SetRestartTime(c, 0.01, 0.5); }},
    {{"restart-overrun", "the same, 105-120% of the confirmation limit", {0.0, 0.02, 0.05, 0.08}},
     false,
     [](Context& c) { return SetRestartTime(c, 1.05, 1.2); }},
    {{"late-ack", "one acknowledgement late by 10-80% of the block limit", {0.1, 0.2, 0.3, 0.4}},
     true,
     [](Context& c) { return SetLateAck(c, 0.1, 0.8); }},
    {{"ack-overrun",
      "one acknowledgement late by 105-140% of the block limit",
      {0.0, 0.02, 0.06, 0.12}},
     false,
     [](Context& c) { return SetLateAck(c, 1.05, 1.4); }},
    {{"flip", "one bit flipped in 1e-5 to 1e-4 of the bytes, either way", {0.0, 0.3, 0.5, 0.7}},
     false,
     [](Context& c) { return SetNoise(c, &NoiseConfig::flip); }},
    {{"drop", "1e-5 to 1e-4 of the bytes lost, either way", {0.0, 0.2, 0.4, 0.6}},
     false,
     [](Context& c) { return SetNoise(c, &NoiseConfig::drop); }},
    {{"resend", "1 to 3 blocks asked for again once (-1)", {0.3, 0.4, 0.5, 0.6}},
     true,
     [](Context& c) { return AddResends(c, static_cast<int>(c.draw.Between(1, 3)), 1); }},
    {{"resend-storm", "one block asked for again 11 to 13 times in a row", {0.0, 0.01, 0.04, 0.08}},
     false,
     [](Context& c) { return AddResends(c, 1, static_cast<int>(c.draw.Between(11, 13))); }},
    {{"dup-ack", "one block acknowledged twice", {0.0, 0.04, 0.1, 0.2}},
     false,
     [](Context& c) { return SetBlock(c, &FaultPlan::dup_ack); }},
    {{"wrong-count", "one block acknowledged as the next", {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetBlock(c, &FaultPlan::wrong_count); }},
    {{"restart-at-block", "a restart when one block arrives", {0.0, 0.03, 0.08, 0.15}},
     false,
     [](Context& c) { return SetBlock(c, &FaultPlan::reboot); }},
    {{"restart-programming",
      "a restart instead of the answer to a right byte sum",
      {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetPart(c, &FaultPlan::reboot_programming_part); }},
    {{"fail-at-block", "-4444 for one block", {0.0, 0.03, 0.06, 0.12}},
     false,
     [](Context& c) { return SetBlock(c, &FaultPlan::fail_at); }},
    {{"sum-mismatch", "-4445 for a right byte sum", {0.0, 0.03, 0.06, 0.12}},
     false,
     [](Context& c) { return SetPart(c, &FaultPlan::sum_mismatch_part); }},
    {{"upgrade-fail", "-4444 for a right byte sum", {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetPart(c, &FaultPlan::upgrade_fail_part); }},
    {{"fail-between", "-4444 for DBG 107=2 after a programmed kernel", {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetFlag(c, &FaultPlan::fail_between); }},
    {{"early-done",
      "-8888 right after the end block, without the byte sum",
      {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetPart(c, &FaultPlan::early_done_part); }},
    {{"half-line", "half of one acknowledgement, then silence for good", {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetBlock(c, &FaultPlan::partial_line); }},
    {{"hang-up", "the pseudo-terminal closed when one block arrives", {0.0, 0.02, 0.05, 0.1}},
     false,
     [](Context& c) { return SetBlock(c, &FaultPlan::hang_up); }},
    {{"keeps-old-version", "the old version named after the upgrade", {0.0, 0.03, 0.06, 0.1}},
     false,
     [](Context& c) { return SetFlag(c, &FaultPlan::keeps_old_version); }},
    {{"stray-status", "a DBG without a status item before the first status", {0.2, 0.3, 0.4, 0.5}},
     true,
     [](Context& c) { return SetFlag(c, &FaultPlan::stray_after_yes); }},
    {{"ack-with-sum",
      "the end block's acknowledgement and -8889 in one sentence",
      {0.2, 0.3, 0.4, 0.5}},
     true,
     [](Context& c) { return SetFlag(c, &FaultPlan::ack_with_sum); }},
    {{"noise-lines", "noise bytes and over-long lines among the traffic", {0.2, 0.3, 0.5, 0.7}},
     true,
     [](Context& c) { return SetFlag(c, &FaultPlan::noise); }},
    {{"busy-channel", "traffic every 250-1000 ms with 3 to 12 other ships", {0.3, 0.4, 0.5, 0.6}},
     true,
     [](Context& c) {
         c.config.traffic.interval_ms = static_cast<int>(c.draw.Between(250, 1000));
         c.config.traffic.targets = static_cast<int>(c.draw.Between(3, 12));
         return Text("every %d ms, %d other ships", c.config.traffic.interval_ms,
                     c.config.traffic.targets);
     }},
};

// The stream that seeds the line noise and the reply jitter.
constexpr std::uint32_t kSeedStream = 0;

// Each trouble's stream is named after it (FNV-1a), so that adding a row or
// moving one leaves what a seed draws for every other row as it was.
constexpr std::uint32_t Stream(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

constexpr bool TableSound() {
    for (const Row& row : kRows) {
        const auto& p = row.trouble.probability;
        // Level 0 is for runs that must finish.
        if ((!row.survivable && p[0] != 0.0) || Stream(row.trouble.name) == kSeedStream) {
            return false;
        }
        for (int level = 0; level < kChaosLevels; ++level) {
            if (p[level] < 0.0 || p[level] > 1.0 || (level > 0 && p[level] < p[level - 1])) {
                return false;
            }
        }
    }
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        for (std::size_t j = i + 1; j < std::size(kRows); ++j) {
            if (Stream(kRows[i].trouble.name) == Stream(kRows[j].trouble.name)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(TableSound(),
              "chaos table: chances from 0 to 1, never falling with the level, 0 at level 0 "
              "for a trouble a host cannot get through; names, and so streams, unique");

constexpr auto kTroubles = [] {
    std::array<ChaosTrouble, std::size(kRows)> troubles{};
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        troubles[i] = kRows[i].trouble;
    }
    return troubles;
}();

constexpr double kMinTimeScale = 0.001;
constexpr double kMaxTimeScale = 100.0;

}  // namespace

HostLimits HostLimits::AtScale(double time_scale) {
    const auto scaled = [time_scale](std::chrono::seconds limit) {
        return milliseconds(std::llround(static_cast<double>(limit.count()) * 1000.0 * time_scale));
    };
    return HostLimits{
        .block_wait = scaled(std::chrono::seconds(50)),
        .programming = scaled(std::chrono::seconds(180)),
        .identification = scaled(std::chrono::seconds(20)),
        .confirmation = scaled(std::chrono::seconds(300)),
    };
}

std::string CheckChaos(const ChaosSettings& settings) {
    if (settings.level < 0 || settings.level >= kChaosLevels) {
        return Text("--chaos-level %d: 0 (gentle) to %d (brutal)", settings.level,
                    kChaosLevels - 1);
    }
    if (!(settings.time_scale >= kMinTimeScale && settings.time_scale <= kMaxTimeScale)) {
        return Text("--chaos-time-scale %g: from %g to %g", settings.time_scale, kMinTimeScale,
                    kMaxTimeScale);
    }
    if (settings.blocks < 1 || settings.blocks > DeviceModel::kMaxBlocks) {
        return Text("--chaos-blocks %d: from 1 to %d", settings.blocks,
                    static_cast<int>(DeviceModel::kMaxBlocks));
    }
    return {};
}

std::vector<ChaosChoice> DrawChaos(const ChaosSettings& settings, DeviceConfig& config,
                                   NoiseConfig& noise) {
    RandomDraw seeds(settings.seed, kSeedStream);
    noise.seed = seeds.Word();
    config.jitter_seed = seeds.Word();
    const HostLimits limits = HostLimits::AtScale(settings.time_scale);
    std::vector<ChaosChoice> drew;
    for (const Row& row : kRows) {
        RandomDraw draw(settings.seed, Stream(row.trouble.name));
        if (!draw.Chance(row.trouble.probability[static_cast<std::size_t>(settings.level)])) {
            continue;
        }
        Context context{draw, limits, settings.blocks, config, noise};
        drew.push_back(ChaosChoice{row.trouble.name, row.apply(context)});
    }
    return drew;
}

std::span<const ChaosTrouble> ChaosTroubles() {
    return kTroubles;
}

std::string ChaosHelp() {
    std::string help =
        "Chaos (--chaos SEED): troubles drawn with these chances at --chaos-level 0 1 2 3;\n"
        "delays are shares of the upgrader's limits at --chaos-time-scale F (block 50 s,\n"
        "programming 180 s, identification 20 s, confirmation 300 s, each times F);\n"
        "* marks a trouble that can end the upgrade even for a careful host:\n";
    for (const Row& row : kRows) {
        const auto& p = row.trouble.probability;
        help += Text("  %-20s%c %4.2f %4.2f %4.2f %4.2f\n", std::string(row.trouble.name).c_str(),
                     row.survivable ? ' ' : '*', p[0], p[1], p[2], p[3]);
        help += "      " + std::string(row.trouble.effect) + "\n";
    }
    return help;
}

}  // namespace tideload::sim
