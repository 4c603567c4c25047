#include "log_clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sentence/sentence_layer.h"
#include "support/sentence_text.h"

namespace tideload::nmeadump {
namespace {

std::string Shown(const LocalDateTime& at) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%02u", at.date.year,
                  at.date.month, at.date.day, at.time.hour, at.time.minute, at.time.second,
                  at.time.hundredths);
    return text;
}

constexpr const char* kNotAvailable = "0000-00-00 24:60:60.00";

TEST(LogClockTest, BeforeAnyTimeNothingIsAvailable) {
    LogClock clock;
    EXPECT_EQ(Shown(clock.Now()), kNotAvailable);
}

TEST(LogClockTest, UnixTimesBecomeUtcDatesAndTimes) {
    struct Case {
        const char* legend;
        std::int64_t milliseconds;
        const char* expected;
    };
    const Case cases[] = {
        {"the epoch", 0, "1970-01-01 00:00:00.00"},
        {"a tag block's time", 1'700'000'000'000, "2023-11-14 22:13:20.00"},
        {"milliseconds cut to hundredths", 1'700'000'000'129, "2023-11-14 22:13:20.12"},
        {"a leap day", 1'709'164'800'000, "2024-02-29 00:00:00.00"},
        {"a leap day of a year divisible by 400", 951'782'400'000, "2000-02-29 00:00:00.00"},
        {"the last millisecond of a century", 4'102'444'799'999, "2099-12-31 23:59:59.99"},
        {"the largest time a tag block gives", 9'999'999'999'999, "2286-11-20 17:46:39.99"},
        {"before the epoch rounds down, not towards zero", -1, "1969-12-31 23:59:59.99"},
    };
    for (const Case& c : cases) {
        LogClock clock;
        EXPECT_TRUE(clock.TakeUnixTime(c.milliseconds)) << c.legend;
        EXPECT_EQ(Shown(clock.Now()), c.expected) << c.legend;
    }
}

TEST(LogClockTest, ATimeBeyondTheYearsKeepsTheClock) {
    LogClock clock;
    ASSERT_TRUE(clock.TakeUnixTime(1'700'000'000'000));
    // 10000-01-01 00:00:00
    EXPECT_FALSE(clock.TakeUnixTime(253'402'300'800'000));
    EXPECT_EQ(Shown(clock.Now()), "2023-11-14 22:13:20.00");
}

TEST(LogClockTest, TakesTheDateAndTimeOfRmcAndZda) {
    struct Case {
        const char* legend;
        const char* sentence;  // closed with its check sum here
        const char* expected;  // nullptr: not taken
    };
    const Case cases[] = {
        {"RMC", "$GPRMC,101530.25,A,5419.1234,N,01008.5678,E,5.5,181.0,151226,1.5,E,A",
         "2026-12-15 10:15:30.25"},
        {"RMC of another talker, without a fix", "$GNRMC,235959.99,V,,,,,,,311299,,,N",
         "1999-12-31 23:59:59.99"},
        {"RMC without a date", "$GPRMC,101530.25,A,5419.1234,N,01008.5678,E,5.5,181.0,,1.5,E,A",
         nullptr},
        {"RMC without a time", "$GPRMC,,A,5419.1234,N,01008.5678,E,5.5,181.0,151226,1.5,E,A",
         nullptr},
        {"RMC on a day that does not exist", "$GPRMC,101530,A,,,,,,,300226,,,A", nullptr},
        {"RMC at an hour beyond the day", "$GPRMC,241530,A,,,,,,,150226,,,A", nullptr},
        {"ZDA", "$GPZDA,083000.50,29,02,2024,00,00", "2024-02-29 08:30:00.50"},
        {"ZDA without a year", "$GPZDA,083000.50,29,02,,00,00", nullptr},
        {"ZDA without a day", "$GPZDA,083000.50,,02,2024,00,00", nullptr},
        {"ZDA on a leap day of a common year", "$GPZDA,083000.50,29,02,2023,00,00", nullptr},
        {"ZDA without a time", "$GPZDA,,29,02,2024,00,00", nullptr},
        {"GGA: a time, no date", "$GPGGA,101530.25,5419.1234,N,01008.5678,E,1,07,1.2,12.3,M,,M,,",
         nullptr},
    };
    for (const Case& c : cases) {
        // Room for the empty fields the layer fills.
        char line[kReceiveBufferSize];
        std::snprintf(line, sizeof line, "%s", test::Closed(c.sentence).c_str());
        SentenceRecord record{};
        ASSERT_TRUE(SentenceLayer::ParseByType(line, sizeof line, record))
            << c.legend << ": " << line;
        LogClock clock;
        ASSERT_TRUE(clock.TakeUnixTime(1'700'000'000'000));
        EXPECT_EQ(clock.TakeFix(record), c.expected != nullptr) << c.legend;
        EXPECT_EQ(Shown(clock.Now()), c.expected != nullptr ? c.expected : "2023-11-14 22:13:20.00")
            << c.legend;
    }
}

}  // namespace
}  // namespace tideload::nmeadump
