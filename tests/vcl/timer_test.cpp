#include "vcl/timer.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

TEST(TimerTest, TicksRunTheHandlerOnlyWhileEnabled) {
    TTimer timer;
    int runs = 0;
    timer.OnTimer = [&](TObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++runs;
    };
    timer.Tick();
    timer.SetEnabled(false);
    timer.Tick();
    timer.SetEnabled(true);
    timer.SetInterval(0);
    timer.Tick();
    EXPECT_EQ(runs, 1);
}

TEST(TimerTest, HostHearsOfIntervalAndEnabledChanges) {
    TTimer timer;
    std::vector<std::pair<int, bool>> seen;
    timer.OnChanged = [&](TTimer& changed) {
        seen.emplace_back(changed.Interval(), changed.Enabled());
    };
    timer.SetInterval(200);
    timer.SetInterval(200);
    timer.SetEnabled(false);
    timer.SetTag(3);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{200, true}, {200, false}}));
    EXPECT_EQ(timer.Tag(), 3);
}

}  // namespace
}  // namespace tideload
