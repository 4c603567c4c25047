#include "tidesim/pacer.h"

#include <gtest/gtest.h>

#include <limits>

namespace tideload::sim {
namespace {

using namespace std::chrono_literals;

TEST(PacerTest, WithoutARateEverythingPasses) {
    Pacer pacer(0);
    const TimePoint now{};
    EXPECT_FALSE(pacer.Limited());
    EXPECT_EQ(pacer.Allowed(now), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(pacer.ReadyFor(1000, now), now);
}

TEST(PacerTest, NoByteBeforeItsSlotAtTenBitsAByte) {
    Pacer pacer(9600);  // 1041666 ns a byte
    const auto byte_time = std::chrono::nanoseconds(1041666);
    const TimePoint start = TimePoint{} + 1s;
    pacer.Arm(start);
    EXPECT_EQ(pacer.Allowed(start), 1u) << "an idle line sends at once";
    EXPECT_EQ(pacer.ReadyFor(10, start), start + 9 * byte_time);
    pacer.Arm(start + 5 * byte_time);  // still the same run of bytes
    EXPECT_EQ(pacer.Allowed(start + 9 * byte_time), 10u);
    pacer.Passed(10, start + 9 * byte_time, true);
    EXPECT_EQ(pacer.Allowed(start + 9 * byte_time), 0u);
    EXPECT_EQ(pacer.ReadyFor(1, start + 9 * byte_time), start + 10 * byte_time);
}

TEST(PacerTest, AnIdleLineEarnsNoBurst) {
    Pacer pacer(9600);
    const TimePoint start = TimePoint{} + 1s;
    pacer.Arm(start);
    pacer.Passed(1, start, false);
    const TimePoint later = start + 10s;
    pacer.Arm(later);
    EXPECT_EQ(pacer.Allowed(later), 1u);
}

TEST(PacerTest, AGreedySenderGetsTheRateAndNoMore) {
    Pacer pacer(115200);
    const TimePoint start{};
    std::size_t passed = 0;
    // Wake every 0.3 ms for one second and take whatever is allowed.
    for (TimePoint now = start; now < start + 1s; now += 300us) {
        pacer.Arm(now);
        const std::size_t count = pacer.Allowed(now);
        pacer.Passed(count, now, true);
        passed += count;
    }
    EXPECT_LE(passed, 11521u);
    EXPECT_GE(passed, 11500u);
}

}  // namespace
}  // namespace tideload::sim
