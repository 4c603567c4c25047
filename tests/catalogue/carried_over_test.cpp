// No field of an earlier sentence stays in the body a parser fills: every
// parser writes each member of its body, whatever the line leaves empty or
// out, so the record does not depend on what was read into it before.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "catalogue/bodies.h"
#include "sentence_lines.h"

namespace tideload {
namespace {

// The record after parsing each of the lines in turn into a body filled
// with `fill` at the start; false when a line is refused.
bool ParsedInTurn(std::initializer_list<std::string_view> texts, unsigned char fill,
                  SentenceRecord& record) {
    record = SentenceRecord{};
    std::memset(record.body.raw, fill, sizeof record.body.raw);
    for (const std::string_view text : texts) {
        char line[kReceiveBufferSize]{};
        const std::string framed = test::Framed(text);
        std::snprintf(line, sizeof line, "%s", framed.c_str());
        if (!SentenceLayer::ParseByType(line, sizeof line, record)) {
            return false;
        }
    }
    return true;
}

std::string Bytes(const SentenceRecord& record, std::size_t size) {
    std::string text;
    char room[4];
    for (std::size_t i = 0; i < size; ++i) {
        std::snprintf(room, sizeof room, "%02X ", record.body.raw[i]);
        text += room;
    }
    return text;
}

struct Case {
    const char* legend;
    const char* earlier;  // a sentence that fills every place
    const char* line;     // the sentence under test, with empty or missing fields
    std::size_t bodySize;
};

const Case kCases[] = {
    {"a GLL with an empty time after a GGA with hundredths",
     "GPGGA,101530.67,5419.1234,N,01008.5678,E,1,07,1.2,12.3,M,40.1,M,2.5,0031",
     "GPGLL,5419.1234,N,01008.5678,E,,A,A", sizeof(GllBody)},
    {"an RMC with an empty time and date after a whole one",
     "GPRMC,101530.25,A,5419.1234,N,01008.5678,E,5.5,181.0,151226,1.5,E,A,S", "GPRMC,,V,,,,,,,,,,N",
     sizeof(RmcBody)},
    {"a GBS with an empty time after one with hundredths",
     "GNGBS,015509.99,-0.031,-0.186,0.219,19,0.000,-0.354,6.972,3,B", "GPGBS,,3.0,1.9,4.2,,,,",
     sizeof(GbsBody)},
    {"a GST of the older short form after a whole one",
     "GPGST,172814.87,0.006,0.023,0.020,273.6,0.023,0.020,0.031", "GPGST,,,,,,,,", sizeof(GstBody)},
    {"a GNS with empty mode and satellites after one with both",
     "GNGNS,123519.55,4807.038,N,01131.000,E,AAN,14,0.9,545.4,46.9,1.5,0031,V", "GNGNS,,,,,,,,,,,,",
     sizeof(GnsBody)},
    {"a GSV of one satellite after one of four",
     "GPGSV,3,1,11,03,03,111,40,04,15,270,41,06,01,010,42,13,06,292,43,1",
     "GPGSV,3,3,11,22,42,067,", sizeof(GsvBody)},
    {"a ZDA with empty fields after a whole one", "GPZDA,201530.75,04,07,2002,-05,30",
     "GPZDA,,,,,,", sizeof(ZdaBody)},
    {"an ALR with an empty time after one with hundredths",
     "AIALR,081500.42,006,A,V,AIS: Antenna VSWR exceeds limit", "AIALR,,006,V,V,", sizeof(AlrBody)},
    {"an ACA with an empty in-use time after one with it",
     "AIACA,1,5500.00,N,01200.00,E,5400.00,N,01000.00,E,4,2087,0,2088,0,0,0,D,1,120000.33",
     "AIACA,1,,,,,,,,,,,,,,,,,,", sizeof(AcaBody)},
    {"an ACS with an empty time after one with hundredths",
     "AIACS,1,211000001,120000.55,18,12,2026", "AIACS,,,,,,", sizeof(AcsBody)},
    {"a VSD with an empty ETA after one with it", "AIVSD,70,6.5,12,KIEL,123000.25,15,6,0,0",
     "AIVSD,,,,,,,,,", sizeof(VsdBody)},
    {"a MOB without option and data after one with both", "PMOB,A1B2C3,7,0F,AA,0102030405060708",
     "PMOB,A1B2C3,7,0F,,", sizeof(MobBody)},
    {"a DSC with empty fields after a whole distress alert",
     "CDDSC,12,3380400790,12,06,00,1423108312,2019,3380400790,06,S,E", "CDDSC,,,,,,,,,,,",
     sizeof(DscBody)},
    {"a DSE of one data set after one of four",
     "CDDSE,2,1,A,3380400790,00,46504437,01,021506003000000000,02,1234,03,5678",
     "CDDSE,1,1,R,3380400790,00,", sizeof(DseBody)},
};

class CarriedOver : public ::testing::TestWithParam<Case> {};

TEST_P(CarriedOver, NothingOfTheEarlierSentenceStays) {
    const Case& c = GetParam();
    SentenceRecord afterEarlier{};
    SentenceRecord intoZeros{};
    SentenceRecord intoOnes{};
    ASSERT_TRUE(ParsedInTurn({c.earlier, c.line}, 0, afterEarlier)) << c.legend;
    ASSERT_TRUE(ParsedInTurn({c.line}, 0x00, intoZeros)) << c.legend;
    ASSERT_TRUE(ParsedInTurn({c.line}, 0xFF, intoOnes)) << c.legend;
    EXPECT_EQ(Bytes(afterEarlier, c.bodySize), Bytes(intoZeros, c.bodySize)) << c.legend;
    EXPECT_EQ(Bytes(intoOnes, c.bodySize), Bytes(intoZeros, c.bodySize)) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, CarriedOver, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& test) {
                             std::string name = test.param.legend;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The fault as it was seen in a log: a GLL's empty time showed the
// hundredths of the GGA before it.
TEST(CarriedOverTest, AnEmptyTimeHasNoHundredthsOfAnEarlierLine) {
    SentenceRecord record{};
    ASSERT_TRUE(ParsedInTurn({"GPGGA,101530.67,5419.1234,N,01008.5678,E,1,07,1.2,12.3,M,40.1,M,,",
                              "GPGLL,5419.1234,N,01008.5678,E,,A,A"},
                             0, record));
    EXPECT_EQ(+record.body.gll.utcTime.hour, kHourNotAvailable);
    EXPECT_EQ(+record.body.gll.utcTime.hundredths, 0);
}

}  // namespace
}  // namespace tideload
