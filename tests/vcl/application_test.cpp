#include "vcl/application.h"

#include <gtest/gtest.h>

#include "vcl/recording_platform.h"

namespace tideload {
namespace {

TEST(ApplicationTest, KnowsItsProgramFile) {
    RecordingPlatform platform;
    TApplication application(platform);
    EXPECT_NE(application.ExeName().find("vcl_tests"), std::string::npos) << application.ExeName();
}

TEST(ApplicationTest, ExceptionsGoToTheExceptionBox) {
    RecordingPlatform platform;
    TApplication application(platform);
    application.HandleException(
        Exception::WithCode("Error updating DataControlBlock (Error: %d)", 22));
    ASSERT_EQ(platform.Entries().size(), 1u);
    EXPECT_EQ(platform.Entries()[0].kind, RecordingPlatform::Kind::Exception);
    EXPECT_EQ(platform.Entries()[0].text, "Error updating DataControlBlock (Error: 22)");
}

TEST(LocalClockTest, GivesAPlausibleDate) {
    const TLocalDateTime now = LocalClock();
    EXPECT_GE(now.Year, 2020);
    EXPECT_GE(now.Month, 1);
    EXPECT_LE(now.Month, 12);
    EXPECT_GE(now.Day, 1);
    EXPECT_LE(now.Day, 31);
}

}  // namespace
}  // namespace tideload
