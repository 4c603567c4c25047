#include "qt/timer_binding.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "gui_fixture.h"
#include "vcl/recording_platform.h"

namespace tideload::test {
namespace {

class TimerBindingTest : public ::testing::Test {
  protected:
    RecordingPlatform platform;
    TApplication application{platform};
    TTimer timer;
    std::unique_ptr<TimerBinding> binding = std::make_unique<TimerBinding>(application);
};

TEST_F(TimerBindingTest, TheModelsIntervalAndEnabledArmTheQtTimer) {
    timer.SetInterval(1000);
    timer.SetEnabled(false);
    binding->Bind(timer);
    const QTimer* driver = binding->DriverOf(timer);
    ASSERT_NE(driver, nullptr);
    EXPECT_FALSE(driver->isActive());

    timer.SetEnabled(true);
    EXPECT_TRUE(driver->isActive());
    EXPECT_EQ(driver->interval(), 1000);
    timer.SetInterval(200);
    EXPECT_TRUE(driver->isActive());
    EXPECT_EQ(driver->interval(), 200);
    timer.SetInterval(0);
    EXPECT_FALSE(driver->isActive());
}

TEST_F(TimerBindingTest, EachTimeoutRunsTheModelsHandler) {
    int ticks = 0;
    timer.OnTimer = [&ticks](TObject*) { ++ticks; };
    timer.SetInterval(10);
    binding->Bind(timer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 3000));
    timer.SetEnabled(false);
    const int stopped = ticks;
    QTest::qWait(60);
    EXPECT_EQ(ticks, stopped);
}

TEST_F(TimerBindingTest, AnExceptionInTheHandlerIsShownAndTheTimerGoesOn) {
    int ticks = 0;
    timer.OnTimer = [&ticks](TObject*) {
        ++ticks;
        throw Exception("Port not open (Error: 9)");
    };
    timer.SetInterval(10);
    binding->Bind(timer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 3000));
    ASSERT_FALSE(platform.Entries().empty());
    EXPECT_EQ(platform.Entries().front().kind, RecordingPlatform::Kind::Exception);
    EXPECT_EQ(platform.Entries().front().text, "Port not open (Error: 9)");
}

TEST_F(TimerBindingTest, EndingTheBindingLeavesTheModelUsable) {
    binding->Bind(timer);
    binding.reset();
    EXPECT_FALSE(static_cast<bool>(timer.OnChanged));
    timer.SetInterval(50);
    timer.SetEnabled(false);
}

}  // namespace
}  // namespace tideload::test
