#include "sentence/field_codecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sentence/framing.h"

namespace tideload {
namespace {

struct PositionCase {
    const char* legend;
    const char* fields;  // latitude, N/S, longitude, E/W, then a field "next"
    float latitude;
    float longitude;
};

const PositionCase kPositionCases[] = {
    {"north east", "4807.038,N,01131.000,E,next,", 48.1173F, 11.516666F},
    {"south west", "4807.038,S,01131.000,W,next,", -48.1173F, -11.516666F},
    {"91 degrees is beyond the limit", "9100.000,N,00000.000,E,next,", 91.0F, 0.0F},
    {"181 degrees is beyond the limit", "0000.000,N,18100.000,E,next,", 0.0F, 181.0F},
    {"empty longitude to the west", " ,N, ,W,next,", 91.0F, -181.0F},
    {"not a number reads as 0", "abc,N,xyz,E,next,", 0.0F, 0.0F},
    {"hemisphere must be exactly S", "4807.038,SS,01131.000,w,next,", 48.1173F, 11.516666F},
};

class ReadPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(ReadPositionTest, ConvertsDegreesAndMinutes) {
    const PositionCase& c = GetParam();
    char line[kReceiveBufferSize]{};
    std::strcpy(line, c.fields);
    Position position{};
    char* next = ReadPosition(NextField(line, ","), position);
    EXPECT_NEAR(position.latitude, c.latitude, 1e-4F) << c.legend;
    EXPECT_NEAR(position.longitude, c.longitude, 1e-4F) << c.legend;
    ASSERT_NE(next, nullptr) << c.legend;
    EXPECT_STREQ(next, "next") << c.legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadPositionTest, ::testing::ValuesIn(kPositionCases));

TEST(MinutesToDegreesTest, ExactlyTheLimitIsStillValid) {
    EXPECT_FLOAT_EQ(MinutesToDegrees(9000.0F, 90.0F), 90.0F);
    EXPECT_FLOAT_EQ(MinutesToDegrees(9000.1F, 90.0F), 91.0F);
    EXPECT_FLOAT_EQ(MinutesToDegrees(18000.0F, 180.0F), 180.0F);
    EXPECT_FLOAT_EQ(MinutesToDegrees(18030.0F, 180.0F), 181.0F);
    EXPECT_FLOAT_EQ(MinutesToDegrees(3030.0F, 90.0F), 30.5F);
}

TEST(SplitDegreesTest, GivesWholeDegreesMinutesAndFraction) {
    const DegreesMinutes split = SplitDegrees(48.125F);
    EXPECT_EQ(split.degrees, 48);
    EXPECT_EQ(split.minutes, 7);
    EXPECT_EQ(split.fraction, 50000);

    const DegreesMinutes west = SplitDegrees(-11.25F);
    EXPECT_EQ(west.degrees, -11);
    EXPECT_EQ(west.minutes, -15);
    EXPECT_EQ(west.fraction, 0);

    const DegreesMinutes half = SplitDegrees(10.5F);
    EXPECT_EQ(half.degrees, 10);
    EXPECT_EQ(half.minutes, 30);
    EXPECT_EQ(half.fraction, 0);

    const DegreesMinutes huge = SplitDegrees(3.0e38F);
    EXPECT_EQ(huge.degrees, 0) << "out of any field's range, without undefined conversion";
}

struct TimeCase {
    const char* legend;
    const char* field;
    TimeOfDay expected;
};

const TimeCase kTimeCases[] = {
    {"half a second", "123519.5", {12, 35, 19, 50}},
    {"hundredths just below in the float", "101056.78", {10, 10, 56, 78}},
    {"19.34 seconds, the float just above", "123519.34", {12, 35, 19, 34}},
    {"59.99 seconds stay within the second", "235959.99", {23, 59, 59, 99}},
    {"half a hundredth rounds up", "120000.125", {12, 0, 0, 13}},
    {"a thousandth below the next second stays at 99", "120059.999", {12, 0, 59, 99}},
    {"whole seconds", "000000", {0, 0, 0, 0}},
    {"empty: not available, and no hundredths of an earlier time left", " ", {24, 60, 60, 0}},
};

class ReadTimeTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ReadTimeTest, SplitsTheTime) {
    const TimeCase& c = GetParam();
    char line[kReceiveBufferSize]{};
    std::strcpy(line, (std::string(c.field) + ",after,").c_str());
    TimeOfDay time{1, 2, 3, 77};
    char* next = ReadTime(NextField(line, ","), time);
    EXPECT_EQ(time.hour, c.expected.hour) << c.legend;
    EXPECT_EQ(time.minute, c.expected.minute) << c.legend;
    EXPECT_EQ(time.second, c.expected.second) << c.legend;
    EXPECT_EQ(time.hundredths, c.expected.hundredths) << c.legend;
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next, "after");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTimeTest, ::testing::ValuesIn(kTimeCases));

TEST(ReadTimeTest, NumbersBeyondEveryRangeReadAsZero) {
    // Under the sanitizers this also proves the conversions stay defined.
    char line[kReceiveBufferSize] = "99999999999999999999999999999999999999999999.9,after,";
    TimeOfDay time{1, 2, 3, 4};
    char* next = ReadTime(NextField(line, ","), time);
    EXPECT_EQ(time.hour, 0);
    EXPECT_EQ(time.minute, 0);
    EXPECT_EQ(time.second, 0);
    EXPECT_EQ(time.hundredths, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next, "after");
}

struct DateCase {
    const char* legend;
    const char* field;
    CalendarDate expected;
};

const DateCase kDateCases[] = {
    {"ddmmyy of the nineties", "230394", {1994, 3, 23}},
    {"the last day of 1999, not of 2099", "311299", {1999, 12, 31}},
    {"year 00 is 2000", "010100", {2000, 1, 1}},
    {"year 79 is the last of the 2000s", "311279", {2079, 12, 31}},
    {"year 80 is the first of the 1900s", "010180", {1980, 1, 1}},
    {"a year of today", "181226", {2026, 12, 18}},
    {"empty", " ", {0, 0, 0}},
    {"no digits", "xx", {2000, 0, 0}},
};

class ReadDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(ReadDateTest, SplitsTheDate) {
    const DateCase& c = GetParam();
    char line[kReceiveBufferSize]{};
    std::strcpy(line, (std::string(c.field) + ",after,").c_str());
    CalendarDate date{1999, 9, 9};
    char* next = ReadDate(NextField(line, ","), date);
    EXPECT_EQ(date.year, c.expected.year) << c.legend;
    EXPECT_EQ(date.month, c.expected.month) << c.legend;
    EXPECT_EQ(date.day, c.expected.day) << c.legend;
    ASSERT_NE(next, nullptr);
    EXPECT_STREQ(next, "after");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadDateTest, ::testing::ValuesIn(kDateCases));

TEST(FullYearTest, EveryTwoDigitYearFallsInOneHundredYearsFrom1980) {
    for (unsigned twoDigits = 0; twoDigits < 100; ++twoDigits) {
        const unsigned year = FullYear(twoDigits);
        EXPECT_GE(year, kFirstTwoDigitYear) << twoDigits;
        EXPECT_LT(year, kFirstTwoDigitYear + 100) << twoDigits;
        EXPECT_EQ(year % 100, twoDigits);
    }
}

struct HexCase {
    const char* text;
    bool ok;
    std::uint8_t value;
};

TEST(ParseHexByteTest, UpperCaseDigitsOnlyAndLastTwoCount) {
    const HexCase cases[] = {
        {"1A", true, 26},  {"1a", false, 0}, {"123", true, 0x23}, {"", true, 0},
        {"FF", true, 255}, {"G0", false, 0}, {"0", true, 0},      {" 1", false, 0},
    };
    for (const HexCase& c : cases) {
        std::uint8_t value = 0xEE;
        EXPECT_EQ(ParseHexByte(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(ReadIntegerTest, SignedLeadingDigitsWrapToTheFieldWidth) {
    EXPECT_EQ(ReadInteger("-4444"), -4444);
    EXPECT_EQ(ReadInteger("+12x"), 12);
    EXPECT_EQ(ReadInteger("x12"), 0);
    EXPECT_EQ(ReadInteger(" "), 0);
    EXPECT_EQ(static_cast<std::uint8_t>(ReadInteger("257")), 1);
    // 10 * 2^64 + 10: far beyond 64 bits, wraps instead of overflowing.
    EXPECT_EQ(static_cast<std::int16_t>(ReadInteger("184467440737095516170")), 10);
}

TEST(ReadRealTest, TakesOnlyAPlainDecimalNumber) {
    EXPECT_DOUBLE_EQ(ReadReal("4807.038"), 4807.038);
    EXPECT_DOUBLE_EQ(ReadReal("-0.5"), -0.5);
    EXPECT_DOUBLE_EQ(ReadReal(".25"), 0.25);
    EXPECT_DOUBLE_EQ(ReadReal("1e5"), 1.0);
    EXPECT_DOUBLE_EQ(ReadReal("inf"), 0.0);
    EXPECT_DOUBLE_EQ(ReadReal("nan"), 0.0);
    EXPECT_DOUBLE_EQ(ReadReal("0x10"), 0.0);
    EXPECT_DOUBLE_EQ(ReadReal("."), 0.0);
    EXPECT_FLOAT_EQ(ReadFloat(std::string(60, '9').c_str()), 3.40282347e38F);
}

TEST(CopyFieldTest, CutsToTheRoomAndSaysSo) {
    char room[5];
    EXPECT_TRUE(CopyField(room, sizeof room, "abcd"));
    EXPECT_STREQ(room, "abcd");
    EXPECT_FALSE(CopyField(room, sizeof room, "abcdef"));
    EXPECT_STREQ(room, "abcd");
}

}  // namespace
}  // namespace tideload
