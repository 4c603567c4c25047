#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalogue/navigation.h"
#include "sentence_lines.h"

namespace tideload {
namespace {

using test::Addressed;
using test::Composed;

constexpr TimeOfDay kNoTime{24, 60, 60, 0};

SentenceRecord Rmc(TimeOfDay time, char status, Position position, float speed, float course,
                   CalendarDate date, float variation, char direction, char mode) {
    SentenceRecord record = Addressed("GP", "RMC");
    record.body.rmc =
        RmcBody{time, status, position, speed, course, date, variation, direction, mode, ' '};
    return record;
}

TEST(NavigationCompose, RmcExactText) {
    struct Case {
        const char* legend;
        SentenceRecord record;
        const char* expected;
    };
    const Case cases[] = {
        {"every field",
         Rmc({12, 35, 19, 0}, 'A', {48.125F, -11.0625F}, 22.4F, 84.4F, {1994, 3, 23}, 3.1F, 'W',
             'A'),
         "$GPRMC,123519.00,A,4807.50000,N,01103.75000,W,22.400,84.40,230394,3.10,W,A*36\r\n"},
        {"1980, the first year two digits stand for",
         Rmc(kNoTime, 'V', {91.0F, 181.0F}, kRealNotAvailable, kRealNotAvailable, {1980, 1, 1},
             kRealNotAvailable, kMarkNotAvailable, 'N'),
         "$GPRMC,,V,,,,,,,010180,,,N*5B\r\n"},
        {"2079, the last",
         Rmc(kNoTime, 'V', {91.0F, 181.0F}, kRealNotAvailable, kRealNotAvailable, {2079, 12, 31},
             kRealNotAvailable, kMarkNotAvailable, 'N'),
         "$GPRMC,,V,,,,,,,311279,,,N*5C\r\n"},
        {"2080 has no two-digit form a reader takes back: no date",
         Rmc(kNoTime, 'V', {91.0F, 181.0F}, kRealNotAvailable, kRealNotAvailable, {2080, 1, 1},
             kRealNotAvailable, kMarkNotAvailable, 'N'),
         "$GPRMC,,V,,,,,,,,,,N*53\r\n"},
        {"nor has 1979",
         Rmc(kNoTime, 'V', {91.0F, 181.0F}, kRealNotAvailable, kRealNotAvailable, {1979, 12, 31},
             kRealNotAvailable, kMarkNotAvailable, 'N'),
         "$GPRMC,,V,,,,,,,,,,N*53\r\n"},
        {"latitude 91 and hour 24: empty fields, still 12 of them",
         Rmc(kNoTime, 'V', {91.0F, 181.0F}, kRealNotAvailable, kRealNotAvailable, {0, 0, 0},
             kRealNotAvailable, kMarkNotAvailable, 'N'),
         "$GPRMC,,V,,,,,,,,,,N*53\r\n"},
        {"not-available position negated by S and W is still empty",
         Rmc(kNoTime, 'V', {-91.0F, -181.0F}, kRealNotAvailable, kRealNotAvailable, {0, 0, 0},
             kRealNotAvailable, kMarkNotAvailable, 'N'),
         "$GPRMC,,V,,,,,,,,,,N*53\r\n"},
        {"status and mode never received are empty, not a cut sentence",
         Rmc(kNoTime, '\0', {91.0F, 181.0F}, kRealNotAvailable, kRealNotAvailable, {0, 0, 0},
             kRealNotAvailable, kMarkNotAvailable, '\0'),
         "$GPRMC,,,,,,,,,,,,*4B\r\n"},
        {"zero position is written south and west",
         Rmc({0, 0, 0, 0}, 'A', {0.0F, 0.0F}, 0.0F, 0.0F, {0, 0, 0}, kRealNotAvailable,
             kMarkNotAvailable, 'A'),
         "$GPRMC,000000.00,A,0000.00000,S,00000.00000,W,0.000,0.00,,,,A*61\r\n"},
        {"an empty ZDA year and month give no date",
         Rmc({0, 0, 0, 0}, 'A', {0.0F, 0.0F}, 0.0F, 0.0F, {65535, 128, 128}, kRealNotAvailable,
             kMarkNotAvailable, 'A'),
         "$GPRMC,000000.00,A,0000.00000,S,00000.00000,W,0.000,0.00,,,,A*61\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Composed(c.record), c.expected) << c.legend;
    }
}

// The composer's two digits and the reader's pivot agree: every date of the
// hundred years comes back as it went out.
TEST(NavigationCompose, RmcDatesOfBothCenturiesComeBackTheSame) {
    auto layer = std::make_unique<SentenceLayer>();
    for (const std::uint16_t year : {1980, 1999, 2000, 2026, 2079}) {
        const SentenceRecord rmc = Rmc({12, 35, 19, 50}, 'A', {48.125F, -11.0625F}, 22.4F, 84.4F,
                                       {year, 12, 31}, 3.1F, 'W', 'D');
        ASSERT_NE(layer->DecodeSentence(Composed(rmc).c_str()), DecodeResult::Refused) << year;
        EXPECT_EQ(+layer->received.body.rmc.date.year, year);
        EXPECT_EQ(+layer->received.body.rmc.date.month, 12) << year;
        EXPECT_EQ(+layer->received.body.rmc.date.day, 31) << year;
    }
}

TEST(NavigationCompose, GbsExactText) {
    SentenceRecord record = Addressed("GP", "GBS");
    record.body.gbs =
        GbsBody{{19, 49, 7, 0},    3.0F, 1.9F, 4.2F, 255, kRealNotAvailable, kRealNotAvailable,
                kRealNotAvailable, 0,    0};
    EXPECT_EQ(Composed(record), "$GPGBS,194907.00,3.00,1.90,4.20,,,,*7E\r\n");

    record.body.gbs = GbsBody{{19, 49, 7, 0},
                              kRealNotAvailable,
                              kRealNotAvailable,
                              kRealNotAvailable,
                              7,
                              0.05F,
                              -1.25F,
                              2.5F,
                              0,
                              0};
    EXPECT_EQ(Composed(record), "$GPGBS,194907.00,,,,7,0.05,-1.25,2.50*6D\r\n");

    // Taken as signed, 200 is negative; 100 is beyond two digits: both empty.
    for (const std::uint8_t failed : {100, 200}) {
        record.body.gbs.failedSatellite = failed;
        EXPECT_EQ(Composed(record), "$GPGBS,194907.00,,,,,0.05,-1.25,2.50*5A\r\n") << int{failed};
    }
}

TEST(NavigationCompose, GsaWritesTwelveIdentifierFields) {
    SentenceRecord record = Addressed("GP", "GSA");
    record.body.gsa = GsaBody{
        'A',  3, {5, 12, -128, -128, -128, -128, -128, -128, -128, -128, -128, -128}, 1.5F, 0.9F,
        1.2F, 0};
    EXPECT_EQ(Composed(record), "$GPGSA,A,3,05,12,,,,,,,,,,,1.50,0.90,1.20*0A\r\n");
}

TEST(NavigationCompose, HdtHeadingOnlyFrom0To360) {
    struct Case {
        float heading;
        const char* expected;
    };
    const Case cases[] = {
        {kHeadingNotAvailable, "$HEHDT,,T*01\r\n"},
        {274.07F, "$HEHDT,274.1,T*2F\r\n"},
        {360.0F, "$HEHDT,360.0,T*2A\r\n"},
        {-0.5F, "$HEHDT,,T*01\r\n"},
    };
    for (const Case& c : cases) {
        SentenceRecord record = Addressed("HE", "HDT");
        record.body.hdt.heading = c.heading;
        EXPECT_EQ(Composed(record), c.expected) << c.heading;
    }
}

TEST(NavigationCompose, ComposedSentencesDecodeToTheSameBody) {
    auto layer = std::make_unique<SentenceLayer>();
    const SentenceRecord rmc = Rmc({12, 35, 19, 50}, 'A', {48.125F, -11.0625F}, 22.4F, 84.4F,
                                   {1994, 3, 23}, 3.1F, 'W', 'D');
    ASSERT_NE(layer->DecodeSentence(Composed(rmc).c_str()), DecodeResult::Refused);
    const RmcBody& got = layer->received.body.rmc;
    EXPECT_EQ(+got.utcTime.hour, 12);
    EXPECT_EQ(+got.utcTime.second, 19);
    EXPECT_EQ(+got.utcTime.hundredths, 50);
    EXPECT_EQ(+got.status, 'A');
    EXPECT_FLOAT_EQ(got.position.latitude, 48.125F);
    EXPECT_FLOAT_EQ(got.position.longitude, -11.0625F);
    EXPECT_FLOAT_EQ(got.speedKnots, 22.4F);
    EXPECT_FLOAT_EQ(got.courseTrue, 84.4F);
    EXPECT_EQ(+got.date.year, 1994);
    EXPECT_EQ(+got.date.month, 3);
    EXPECT_EQ(+got.date.day, 23);
    EXPECT_FLOAT_EQ(got.magneticVariation, 3.1F);
    EXPECT_EQ(+got.variationDirection, 'W');
    EXPECT_EQ(+got.mode, 'D');

    SentenceRecord gsa = Addressed("GN", "GSA");
    gsa.body.gsa =
        GsaBody{'M', 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 99}, 2.5F, kRealNotAvailable, 1.0F, 0};
    ASSERT_NE(layer->DecodeSentence(Composed(gsa).c_str()), DecodeResult::Refused);
    EXPECT_EQ(std::memcmp(&layer->received.body.gsa, &gsa.body.gsa, sizeof(GsaBody)), 0);

    SentenceRecord gbs = Addressed("GP", "GBS");
    gbs.body.gbs =
        GbsBody{{1, 2, 3, 25}, 0.5F, kRealNotAvailable, 4.25F, 12, 0.75F, -2.5F, 3.0F, 0, 0};
    ASSERT_NE(layer->DecodeSentence(Composed(gbs).c_str()), DecodeResult::Refused);
    EXPECT_EQ(std::memcmp(&layer->received.body.gbs, &gbs.body.gbs, sizeof(GbsBody)), 0);
}

}  // namespace
}  // namespace tideload

namespace tideload {
namespace {

TEST(NavigationCompose, TimesComposeAsTheyWereReceived) {
    // Hundredths are rounded to the nearest, never up to a 100th hundredth.
    for (const char* time : {"235959.99", "123519.34", "000000.01"}) {
        auto layer = std::make_unique<SentenceLayer>();
        const std::string text = std::string("GPRMC,") + time +
                                 ",A,4807.50000,N,01103.75000,E,0.000,0.00,230394,0.00,,A";
        ASSERT_EQ(layer->DecodeSentence(test::Framed(text).c_str()), DecodeResult::Read) << time;
        EXPECT_EQ(test::Encoded(*layer, "RMC", "GP"), test::Framed(text)) << time;
    }
}

TEST(NavigationCompose, TextThatDoesNotFitIsRefused) {
    SentenceRecord record = test::Addressed("HE", "HDT");
    record.body.hdt.heading = 274.07F;
    char text[15];  // "$HEHDT,274.1,T" and its NUL
    EXPECT_TRUE(ComposeHdt(text, sizeof text, record));
    EXPECT_STREQ(text, "$HEHDT,274.1,T");
    EXPECT_FALSE(ComposeHdt(text, sizeof text - 1, record));
}

}  // namespace
}  // namespace tideload
