#include "ais/local_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace tideload {
namespace {

std::time_t ToTime(const LocalDateTime& now) {
    std::tm local{};
    local.tm_year = now.date.year - 1900;
    local.tm_mon = now.date.month - 1;
    local.tm_mday = now.date.day;
    local.tm_hour = now.time.hour;
    local.tm_min = now.time.minute;
    local.tm_sec = now.time.second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(SystemLocalClock, GivesTheLocalDateAndTime) {
    SystemLocalClock clock;
    const std::time_t before = std::time(nullptr);
    const LocalDateTime first = clock.Now();
    const LocalDateTime second = clock.Now();
    const std::time_t after = std::time(nullptr);

    for (const LocalDateTime& now : {first, second}) {
        const std::time_t seen = ToTime(now);
        EXPECT_GE(seen, before);
        EXPECT_LE(seen, after);
        EXPECT_LT(now.time.hundredths, 100);
        EXPECT_GE(now.date.month, 1);
        EXPECT_LE(now.date.month, 12);
    }
    EXPECT_LE(ToTime(first), ToTime(second));
}

}  // namespace
}  // namespace tideload
