#include "catalogue/navigation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "sentence_lines.h"

namespace tideload {
namespace {

using test::Accepts;

class NavigationParse : public ::testing::Test {
  protected:
    std::unique_ptr<SentenceLayer> layer = std::make_unique<SentenceLayer>();
    const SentenceBody& body() const { return layer->received.body; }
};

struct AcceptCase {
    const char* legend;
    const char* text;
    bool accepted;
};

class NavigationAcceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(NavigationAcceptance, AcceptsOrRefuses) {
    auto layer = std::make_unique<SentenceLayer>();
    EXPECT_EQ(Accepts(*layer, GetParam().text), GetParam().accepted) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, NavigationAcceptance,
    ::testing::Values(
        AcceptCase{"gga plain", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
                   true},
        AcceptCase{"gga 13 fields", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,",
                   true},
        AcceptCase{"gga 12 fields", "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M",
                   false},
        AcceptCase{"gga 15 fields, a receiver's own field after the station",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,,", true},
        AcceptCase{"gga 16 fields",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,,,", false},
        AcceptCase{"gga 15 fields, station 1024",
                   "GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,3.2,1024,0", false},
        AcceptCase{"gga 13 satellites",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,13,0.9,545.4,M,46.9,M,,", true},
        AcceptCase{"gga 99 satellites",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,99,0.9,545.4,M,46.9,M,,", true},
        AcceptCase{"gga 100 satellites",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,100,0.9,545.4,M,46.9,M,,", false},
        AcceptCase{"gga 268 satellites, 12 once cut to a byte",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,268,0.9,545.4,M,46.9,M,,", false},
        AcceptCase{"gga hdop 99.9",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,08,99.9,545.4,M,46.9,M,,", true},
        AcceptCase{"gga hdop 100.0",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,08,100.0,545.4,M,46.9,M,,", false},
        AcceptCase{"gga negative hdop",
                   "GPGGA,123519,4807.038,N,01131.000,E,1,08,-1,545.4,M,46.9,M,,", false},
        AcceptCase{"gga station 1023",
                   "GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,3.2,1023", true},
        AcceptCase{"gga station 1024",
                   "GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,46.9,M,3.2,1024", false},
        AcceptCase{"gns hdop 99.9", "GNGNS,123519,4807.038,N,01131.000,E,AA,08,99.9,545.4,46.9,,",
                   true},
        AcceptCase{"gns hdop 100.0", "GNGNS,123519,4807.038,N,01131.000,E,AA,08,100.0,545.4,46.9,,",
                   false},
        AcceptCase{"gns empty hdop", "GNGNS,123519,4807.038,N,01131.000,E,AA,08,,545.4,46.9,,",
                   true},
        AcceptCase{"gsv 7 fields", "GPGSV,3,1,11,03,03,111,00", true},
        AcceptCase{"gsv 8 fields, signal identifier", "GPGSV,3,1,11,03,03,111,00,1", true},
        AcceptCase{"gsv 3 fields, no satellite in view", "GPGSV,1,1,00", true},
        AcceptCase{"gsv 4 fields, no satellite, signal identifier", "GPGSV,1,1,00,1", true},
        AcceptCase{"gsv 2 fields", "GPGSV,1,1", false},
        AcceptCase{"gsv 9 fields", "GPGSV,3,1,11,03,03,111,00,04,15", false},
        AcceptCase{"gsv 20 fields",
                   "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,8", true},
        AcceptCase{"gsv 19 fields",
                   "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00", true},
        AcceptCase{"gsv 23 fields",
                   "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,1,2,3,4",
                   false},
        AcceptCase{"gsv 24 fields",
                   "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,1,2,3,4,1",
                   false},
        AcceptCase{"rmc 10 fields", "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394",
                   false},
        AcceptCase{"rmc 11 fields",
                   "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,3.1,W", true},
        AcceptCase{"rmc 13 fields",
                   "GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,3.1,W,A,V", true},
        AcceptCase{"rmc 14 fields",
                   "GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,3.1,W,A,V,", false},
        AcceptCase{"gll 5 fields", "GPGLL,4916.45,N,12311.12,W,225444", false},
        AcceptCase{"gll 6 fields", "GPGLL,4916.45,N,12311.12,W,225444,A", true},
        AcceptCase{"gll 8 fields", "GPGLL,4916.45,N,12311.12,W,225444,A,A,", false},
        AcceptCase{"vtg 8 fields", "GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", true},
        AcceptCase{"vtg 7 fields", "GPVTG,054.7,T,034.4,M,005.5,N,010.2", false},
        AcceptCase{"gsa 18 fields", "GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1", true},
        AcceptCase{"gsa 19 fields", "GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,1,", false},
        AcceptCase{"gns 13 fields", "GNGNS,123519,4807.038,N,01131.000,E,AA,08,0.9,545.4,46.9,,,V",
                   true},
        AcceptCase{"gns 11 fields", "GNGNS,123519,4807.038,N,01131.000,E,AA,08,0.9,545.4,46.9,",
                   false},
        AcceptCase{"gbs 10 fields", "GNGBS,015509.00,-0.031,-0.186,0.219,19,0.000,-0.354,6.972,1,1",
                   true},
        AcceptCase{"gbs 9 fields", "GNGBS,015509.00,-0.031,-0.186,0.219,19,0.000,-0.354,6.972,1",
                   false},
        AcceptCase{"dtm 3 fields", "GPDTM,W84,C,0.0", false},
        AcceptCase{"gsv message count 10", "GPGSV,10,1,11,03,03,111,00", false},
        AcceptCase{"gsv message number 10", "GPGSV,3,10,11,03,03,111,00", false},
        AcceptCase{"gsv elevation 90", "GPGSV,3,1,11,03,90,111,00", true},
        AcceptCase{"gsv elevation 91", "GPGSV,3,1,11,03,91,111,00", false},
        AcceptCase{"gsv azimuth 359", "GPGSV,3,1,11,03,03,359,00", true},
        AcceptCase{"gsv azimuth 360", "GPGSV,3,1,11,03,03,360,00", false},
        AcceptCase{"gsv snr 100 of the second satellite", "GPGSV,3,1,11,03,03,111,00,04,15,270,100",
                   false},
        AcceptCase{"vtg mark TT", "GPVTG,054.7,TT,034.4,M,005.5,N,010.2,K,A", false},
        AcceptCase{"vtg kmh mark KK", "GPVTG,054.7,T,034.4,M,005.5,N,010.2,KK,A", false},
        AcceptCase{"zda month 13", "GPZDA,201530.00,04,13,2003,00,00", false},
        AcceptCase{"zda day 0", "GPZDA,201530.00,00,07,2003,00,00", false},
        AcceptCase{"zda day 31", "GPZDA,201530.00,31,07,2003,00,00", true},
        AcceptCase{"zda zone hours -14", "GPZDA,201530.00,04,07,2003,-14,00", false},
        AcceptCase{"zda zone hours -13", "GPZDA,201530.00,04,07,2003,-13,00", true},
        AcceptCase{"zda zone minutes 60", "GPZDA,201530.00,04,07,2003,00,60", false},
        AcceptCase{"hdt 3 fields", "HEHDT,274.07,T,", false},
        AcceptCase{"rot", "HEROT,-2.3,A", true}, AcceptCase{"dtm 2 fields", "GPDTM,W84,C", true},
        AcceptCase{"rma takes any number of fields", "GPRMA,A,4807.038,N,01131.000,E,,,,,,", true},
        AcceptCase{"rma with its status alone", "GPRMA,A", true},
        AcceptCase{"wpl 4 fields", "GPWPL,4917.16,N,12310.64,W", false},
        AcceptCase{"gsa 16 fields", "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3", false},
        AcceptCase{"grs 13 fields", "GPGRS,220320.0,0,-0.8,-0.2,-0.1,-0.2,0.8,0.6,,,,,", false},
        AcceptCase{"gst 8 fields", "GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,0.031",
                   true},
        AcceptCase{"osd 9 fields", "RAOSD,35.1,A,36.0,P,10.2,P,15.3,0.1,N", true},
        AcceptCase{"vbw 5 fields", "VDVBW,1.2,0.1,A,1.3,0.2", false},
        AcceptCase{"lower-case formatter",
                   "GPgga,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", false}),
    [](const ::testing::TestParamInfo<AcceptCase>& test) {
        std::string name = test.param.legend;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST_F(NavigationParse, GgaFieldsAndSentinels) {
    ASSERT_TRUE(Accepts(*layer, "GPGGA,123519,4807.038,S,01131.000,W,1,,,545.4,M,,,,"));
    const GgaBody& gga = body().gga;
    EXPECT_EQ(+gga.utcTime.hour, 12);
    EXPECT_EQ(+gga.utcTime.minute, 35);
    EXPECT_EQ(+gga.utcTime.second, 19);
    EXPECT_NEAR(gga.position.latitude, -48.1173, 1e-4);
    EXPECT_NEAR(gga.position.longitude, -11.516667, 1e-4);
    EXPECT_EQ(+gga.quality, 1);
    EXPECT_EQ(+gga.satellitesUsed, -128);
    EXPECT_EQ(+gga.hdop, kRealNotAvailable);
    EXPECT_FLOAT_EQ(gga.altitude, 545.4F);
    EXPECT_EQ(+gga.altitudeUnit, 'M');
    EXPECT_EQ(+gga.geoidSeparation, kRealNotAvailable);
    EXPECT_EQ(+gga.separationUnit, ' ');
    EXPECT_EQ(+gga.dgpsAge, kRealNotAvailable);
    EXPECT_EQ(+gga.dgpsStation, -1);
    EXPECT_EQ(+layer->received.group, GroupPosition);
}

// Older and newer editions' forms: missing trailing fields read as not
// available, the fields of newer editions are kept.
TEST_F(NavigationParse, ShortFormsReadTheirMissingFieldsAsNotAvailable) {
    ASSERT_TRUE(Accepts(*layer, "GPGGA,130711,5012.790800,N,00806.879600,W,2,,,,,,,"));
    EXPECT_EQ(+body().gga.quality, 2);
    EXPECT_EQ(+body().gga.dgpsStation, -1);
    EXPECT_NEAR(body().gga.position.longitude, -8.11466, 1e-4);

    ASSERT_TRUE(Accepts(*layer, "GPGLL,4916.45,N,12311.12,W,225444,A"));
    EXPECT_EQ(+body().gll.status, 'A');
    EXPECT_EQ(+body().gll.mode, ' ');

    ASSERT_TRUE(Accepts(*layer, "GPVTG,054.7,T,034.4,M,005.5,N,010.2,K"));
    EXPECT_EQ(+body().vtg.kmhMark, 'K');
    EXPECT_EQ(+body().vtg.mode, ' ');

    ASSERT_TRUE(Accepts(*layer, "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,3.1,W"));
    EXPECT_EQ(+body().rmc.variationDirection, 'W');
    EXPECT_EQ(+body().rmc.mode, ' ');
    EXPECT_EQ(+body().rmc.navStatus, ' ');

    ASSERT_TRUE(Accepts(*layer, "GPDTM,W84,C"));
    EXPECT_STREQ(body().dtm.localDatum, "W84");
    EXPECT_EQ(+body().dtm.localSubdivision, 'C');
    EXPECT_EQ(+body().dtm.latOffset, 0.0F);
    EXPECT_STREQ(body().dtm.referenceDatum, "");
}

TEST_F(NavigationParse, RmcWithoutItsVariationDirectionKeepsTheMode) {
    // A transponder's 11 fields: the mode stands where the direction belongs.
    ASSERT_TRUE(
        Accepts(*layer, "GPRMC,130711.00,A,5012.790800,N,00806.879600,W,0.5,3.0,010611,,A"));
    EXPECT_EQ(+body().rmc.variationDirection, kMarkNotAvailable);
    EXPECT_EQ(+body().rmc.mode, 'A');
}

TEST_F(NavigationParse, NewerFormsKeepTheirNewFields) {
    ASSERT_TRUE(
        Accepts(*layer, "GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,3.1,W,D,S"));
    EXPECT_EQ(+body().rmc.variationDirection, 'W');
    EXPECT_EQ(+body().rmc.mode, 'D');
    EXPECT_EQ(+body().rmc.navStatus, 'S');

    ASSERT_TRUE(Accepts(*layer, "GNGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1,4"));
    EXPECT_EQ(+body().gsa.systemId, 4);
    EXPECT_FLOAT_EQ(body().gsa.vdop, 2.1F);

    ASSERT_TRUE(Accepts(*layer, "GNGNS,123519,4807.038,N,01131.000,E,AA,08,0.9,545.4,46.9,,,V"));
    EXPECT_EQ(+body().gns.navStatus, 'V');

    ASSERT_TRUE(Accepts(*layer, "GNGBS,015509.00,-0.031,-0.186,0.219,19,0.000,-0.354,6.972,3,B"));
    EXPECT_FLOAT_EQ(body().gbs.biasDeviation, 6.972F);
    EXPECT_EQ(+body().gbs.systemId, 3);
    EXPECT_EQ(+body().gbs.signalId, 11);

    ASSERT_TRUE(Accepts(*layer, "GPGSV,3,1,11,03,03,111,00,04,15,270,00,1"));
    EXPECT_EQ(+body().gsv.satelliteCount, 2);
    EXPECT_EQ(+body().gsv.satelliteIds[1], 4);
    EXPECT_EQ(+body().gsv.snrs[1], 0);
    EXPECT_EQ(+body().gsv.signalId, 1);

    ASSERT_TRUE(Accepts(*layer, "GPGSV,1,1,00"));
    EXPECT_EQ(+body().gsv.satelliteCount, 0);
    EXPECT_EQ(+body().gsv.satellitesInView, 0);
    EXPECT_EQ(+body().gsv.satelliteIds[0], -128);
}

TEST_F(NavigationParse, MultiConstellationNumbersAreKept) {
    ASSERT_TRUE(Accepts(*layer, "GNGGA,123519,4807.038,N,01131.000,E,1,24,0.6,545.4,M,46.9,M,,"));
    EXPECT_EQ(+body().gga.satellitesUsed, 24);

    ASSERT_TRUE(Accepts(*layer, "GNGSA,A,3,133,201,255,,,,,,,,,,1.0,0.6,0.8,4"));
    EXPECT_EQ(+body().gsa.satelliteIds[0], 133);
    EXPECT_EQ(+body().gsa.satelliteIds[1], 201);
    EXPECT_EQ(+body().gsa.satelliteIds[2], 255);
    EXPECT_EQ(+layer->store.position.satelliteIds[0], 133) << "and stored";
    EXPECT_EQ(test::Encoded(*layer, "GSA", "GN"),
              test::Framed("GNGSA,A,3,133,201,255,,,,,,,,,,1.00,0.60,0.80"));

    ASSERT_TRUE(Accepts(*layer, "GBGSV,2,1,08,133,45,120,40,201,30,300,35"));
    EXPECT_EQ(+body().gsv.satelliteIds[0], 133);
    EXPECT_EQ(+body().gsv.satelliteIds[1], 201);
}

// Some receivers send one field of their own after the station: the
// sentence's fields read as in the 14-field form.
TEST_F(NavigationParse, GgaWithAFifteenthFieldReadsItsOwnFields) {
    ASSERT_TRUE(
        Accepts(*layer, "GPGGA,092750,5321.6802,N,00630.3372,W,2,08,1.0,61.7,M,55.2,M,3.0,0120,0"));
    const GgaBody& gga = body().gga;
    EXPECT_EQ(+gga.utcTime.hour, 9);
    EXPECT_NEAR(gga.position.latitude, 53.36134, 1e-4);
    EXPECT_EQ(+gga.satellitesUsed, 8);
    EXPECT_FLOAT_EQ(gga.geoidSeparation, 55.2F);
    EXPECT_EQ(+gga.separationUnit, 'M');
    EXPECT_FLOAT_EQ(gga.dgpsAge, 3.0F);
    EXPECT_EQ(+gga.dgpsStation, 120) << "the station, not the field after it";
    EXPECT_NEAR(layer->store.position.position.longitude, -6.50562, 1e-4) << "and stored";
}

TEST_F(NavigationParse, GgaEmptyQualityIs128) {
    ASSERT_TRUE(
        Accepts(*layer, "GPGGA,123519,4807.038,N,01131.000,E,,08,0.9,545.4,M,46.9,M,2.0,0031"));
    EXPECT_EQ(+body().gga.quality, 128);
    EXPECT_EQ(+body().gga.satellitesUsed, 8);
    EXPECT_FLOAT_EQ(body().gga.hdop, 0.9F);
    EXPECT_FLOAT_EQ(body().gga.dgpsAge, 2.0F);
    EXPECT_EQ(+body().gga.dgpsStation, 31);
}

TEST_F(NavigationParse, GnsKeepsModeAndSatellitesAsText) {
    ASSERT_TRUE(
        Accepts(*layer, "GNGNS,014035.00,4332.69262,S,17235.48549,E,RR,13,0.9,25.63,11.24,,"));
    const GnsBody& gns = body().gns;
    EXPECT_EQ(std::string(gns.mode, 2), "RR");
    EXPECT_EQ(std::string(gns.satellitesUsed, 2), "13");
    EXPECT_NEAR(gns.position.latitude, -43.544877, 1e-5);
    EXPECT_FLOAT_EQ(gns.altitude, 25.63F);
    EXPECT_EQ(+gns.dgpsAge, kRealNotAvailable);
    EXPECT_EQ(+gns.dgpsStation, kRealNotAvailable);
    EXPECT_EQ(+layer->received.group, GroupHeading);
}

TEST_F(NavigationParse, GllFields) {
    ASSERT_TRUE(Accepts(*layer, "GPGLL,4916.45,N,12311.12,W,225444,A,D"));
    const GllBody& gll = body().gll;
    EXPECT_NEAR(gll.position.latitude, 49.274167, 1e-5);
    EXPECT_NEAR(gll.position.longitude, -123.185333, 1e-4);
    EXPECT_EQ(+gll.utcTime.hour, 22);
    EXPECT_EQ(+gll.utcTime.second, 44);
    EXPECT_EQ(+gll.status, 'A');
    EXPECT_EQ(+gll.mode, 'D');
}

TEST_F(NavigationParse, GsvWithTwoSatellitesLeavesTheOtherPlacesEmpty) {
    ASSERT_TRUE(Accepts(*layer, "GPGSV,3,1,11,03,03,111,00,04,15,270,"));
    const GsvBody& gsv = body().gsv;
    EXPECT_EQ(+gsv.messageCount, 3);
    EXPECT_EQ(+gsv.messageNumber, 1);
    EXPECT_EQ(+gsv.satellitesInView, 11);
    EXPECT_EQ(+gsv.satelliteCount, 2);
    EXPECT_EQ(+gsv.satelliteIds[0], 3);
    EXPECT_EQ(+gsv.elevations[0], 3);
    EXPECT_EQ(+gsv.azimuths[0], 111);
    EXPECT_EQ(+gsv.snrs[0], 0);
    EXPECT_EQ(+gsv.satelliteIds[1], 4);
    EXPECT_EQ(+gsv.azimuths[1], 270);
    EXPECT_EQ(+gsv.snrs[1], -128);
    for (int i = 2; i < kGsvSatelliteMax; ++i) {
        EXPECT_EQ(+gsv.satelliteIds[i], -128);
        EXPECT_EQ(+gsv.elevations[i], -128);
        EXPECT_EQ(+gsv.azimuths[i], -1);
        EXPECT_EQ(+gsv.snrs[i], -128);
    }
}

TEST_F(NavigationParse, GsvClearsSatellitesOfAnEarlierSentence) {
    ASSERT_TRUE(
        Accepts(*layer, "GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00"));
    ASSERT_TRUE(Accepts(*layer, "GPGSV,3,3,11,22,42,067,42"));
    EXPECT_EQ(+body().gsv.satelliteCount, 1);
    EXPECT_EQ(+body().gsv.satelliteIds[0], 22);
    EXPECT_EQ(+body().gsv.satelliteIds[3], -128);
    EXPECT_EQ(+body().gsv.azimuths[3], -1);
}

TEST_F(NavigationParse, RmcFieldsKeepTheVariationSign) {
    ASSERT_TRUE(
        Accepts(*layer, "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A"));
    const RmcBody& rmc = body().rmc;
    EXPECT_EQ(+rmc.status, 'A');
    EXPECT_FLOAT_EQ(rmc.speedKnots, 22.4F);
    EXPECT_FLOAT_EQ(rmc.courseTrue, 84.4F);
    EXPECT_EQ(+rmc.date.day, 23);
    EXPECT_EQ(+rmc.date.month, 3);
    EXPECT_EQ(+rmc.date.year, 1994) << "two-digit years from 80 on are of the 1900s";
    EXPECT_FLOAT_EQ(rmc.magneticVariation, 3.1F);
    EXPECT_EQ(+rmc.variationDirection, 'W');
    EXPECT_EQ(+rmc.mode, 'A');
}

TEST_F(NavigationParse, RmcEmptyFields) {
    ASSERT_TRUE(Accepts(*layer, "GPRMC,,V,,,,,,,,,,N"));
    const RmcBody& rmc = body().rmc;
    EXPECT_EQ(+rmc.utcTime.hour, 24);
    EXPECT_EQ(+rmc.position.latitude, 91.0F);
    EXPECT_EQ(+rmc.position.longitude, 181.0F);
    EXPECT_EQ(+rmc.speedKnots, kRealNotAvailable);
    EXPECT_EQ(+rmc.date.year, 0);
    EXPECT_EQ(+rmc.magneticVariation, kRealNotAvailable);
    EXPECT_EQ(+rmc.variationDirection, kMarkNotAvailable);
}

TEST_F(NavigationParse, VtgEmptyMarksAreMinus128) {
    ASSERT_TRUE(Accepts(*layer, "GPVTG,054.7,,,,005.5,,,,N"));
    const VtgBody& vtg = body().vtg;
    EXPECT_FLOAT_EQ(vtg.courseTrue, 54.7F);
    EXPECT_EQ(+vtg.courseMagnetic, kRealNotAvailable);
    EXPECT_FLOAT_EQ(vtg.speedKnots, 5.5F);
    EXPECT_EQ(+vtg.speedKmh, kRealNotAvailable);
    EXPECT_EQ(+vtg.trueMark, kMarkNotAvailable);
    EXPECT_EQ(+vtg.magneticMark, kMarkNotAvailable);
    EXPECT_EQ(+vtg.knotsMark, kMarkNotAvailable);
    EXPECT_EQ(+vtg.kmhMark, kMarkNotAvailable);
    EXPECT_EQ(+vtg.mode, 'N');
}

TEST_F(NavigationParse, ZdaFieldsInMemoryOrder) {
    ASSERT_TRUE(Accepts(*layer, "GPZDA,201530.00,04,07,2002,-05,30"));
    const ZdaBody& zda = body().zda;
    EXPECT_EQ(+zda.utcTime.hour, 20);
    EXPECT_EQ(+zda.day, 4);
    EXPECT_EQ(+zda.month, 7);
    EXPECT_EQ(+zda.year, 2002);
    EXPECT_EQ(+zda.zoneHours, -5);
    EXPECT_EQ(+zda.zoneMinutes, 30);
}

TEST_F(NavigationParse, ZdaEmptyFields) {
    ASSERT_TRUE(Accepts(*layer, "GPZDA,,,,,,"));
    const ZdaBody& zda = body().zda;
    EXPECT_EQ(+zda.utcTime.hour, 24);
    EXPECT_EQ(+zda.day, -128);
    EXPECT_EQ(+zda.month, -128);
    EXPECT_EQ(+zda.year, -1);
    EXPECT_EQ(+zda.zoneHours, -128);
    EXPECT_EQ(+zda.zoneMinutes, -128);
}

TEST_F(NavigationParse, HdtEmptyHeadingIs511) {
    ASSERT_TRUE(Accepts(*layer, "HEHDT,,T"));
    EXPECT_EQ(+body().hdt.heading, 511.0F);
    EXPECT_EQ(+body().hdt.trueMark, 'T');
    ASSERT_TRUE(Accepts(*layer, "HEHDT,274.07,T"));
    EXPECT_FLOAT_EQ(body().hdt.heading, 274.07F);
}

TEST_F(NavigationParse, DtmOffsetsAndDatums) {
    ASSERT_TRUE(Accepts(*layer, "GPDTM,W72,,0.53,S,1.25,W,-2.5,W84"));
    const DtmBody& dtm = body().dtm;
    EXPECT_STREQ(dtm.localDatum, "W72");
    EXPECT_EQ(+dtm.localSubdivision, '\0');
    EXPECT_FLOAT_EQ(dtm.latOffset, -0.53F);
    EXPECT_FLOAT_EQ(dtm.lonOffset, -1.25F);
    EXPECT_FLOAT_EQ(dtm.altOffset, -2.5F);
    EXPECT_STREQ(dtm.referenceDatum, "W84");
}

TEST_F(NavigationParse, DtmEmptyFieldsAndLongDatums) {
    ASSERT_TRUE(Accepts(*layer, "GPDTM,W72,,0.53,S,1.25,W,-2.5,W84"));
    ASSERT_TRUE(Accepts(*layer, "GPDTM,,X,,N,,E,,"));
    const DtmBody& dtm = body().dtm;
    EXPECT_STREQ(dtm.localDatum, " ");
    EXPECT_EQ(+dtm.localSubdivision, 'X');
    EXPECT_EQ(+dtm.latOffset, 0.0F);
    EXPECT_EQ(+dtm.lonOffset, 0.0F);
    EXPECT_EQ(+dtm.altOffset, 0.0F);
    EXPECT_STREQ(dtm.referenceDatum, "");
    ASSERT_TRUE(Accepts(*layer, "GPDTM,W84X,,0.1,N,0.2,E,0.3,W72Y"));
    EXPECT_STREQ(body().dtm.localDatum, "W84");
    EXPECT_STREQ(body().dtm.referenceDatum, "W72");
}

TEST_F(NavigationParse, GbsGrsGstGsaRotVbwOsd) {
    ASSERT_TRUE(Accepts(*layer, "GPGBS,015509.00,-0.031,-0.186,0.219,19,0.000,-0.354,6.972"));
    EXPECT_FLOAT_EQ(body().gbs.lonError, -0.186F);
    EXPECT_EQ(+body().gbs.failedSatellite, 19);
    EXPECT_FLOAT_EQ(body().gbs.biasDeviation, 6.972F);
    ASSERT_TRUE(Accepts(*layer, "GPGBS,015509.00,,,,,,,"));
    EXPECT_EQ(+body().gbs.failedSatellite, 255);
    EXPECT_EQ(+body().gbs.missProbability, kRealNotAvailable);

    ASSERT_TRUE(Accepts(*layer, "GPGRS,220320.0,0,-0.8,-0.2,-0.1,-0.2,0.8,0.6,,,,,,"));
    EXPECT_EQ(+body().grs.mode, '0');
    EXPECT_FLOAT_EQ(body().grs.residuals[0], -0.8F);
    EXPECT_FLOAT_EQ(body().grs.residuals[5], 0.6F);
    EXPECT_EQ(+body().grs.residuals[11], kRealNotAvailable);
    EXPECT_EQ(+layer->received.group, GroupUnknown);

    ASSERT_TRUE(Accepts(*layer, "GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,"));
    EXPECT_FLOAT_EQ(body().gst.majorOrientation, 273.6F);
    EXPECT_EQ(+body().gst.altDeviation, kRealNotAvailable);

    ASSERT_TRUE(Accepts(*layer, "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
    EXPECT_EQ(+body().gsa.selectionMode, 'A');
    EXPECT_EQ(+body().gsa.fixMode, 3);
    EXPECT_EQ(+body().gsa.satelliteIds[1], 5);
    EXPECT_EQ(+body().gsa.satelliteIds[2], -128);
    EXPECT_EQ(+body().gsa.satelliteIds[11], -128);
    EXPECT_FLOAT_EQ(body().gsa.vdop, 2.1F);
    ASSERT_TRUE(Accepts(*layer, "GPGSA,A,,,,,,,,,,,,,,,,"));
    EXPECT_EQ(+body().gsa.fixMode, 0);

    ASSERT_TRUE(Accepts(*layer, "HEROT,-2.3,A"));
    EXPECT_FLOAT_EQ(body().rot.rateOfTurn, -2.3F);
    EXPECT_EQ(+body().rot.status, 'A');

    ASSERT_TRUE(Accepts(*layer, "VDVBW,1.2,,A,,-0.2,V"));
    EXPECT_FLOAT_EQ(body().vbw.waterSpeedLong, 1.2F);
    EXPECT_EQ(+body().vbw.waterSpeedTrans, 0.0F);
    EXPECT_EQ(+body().vbw.groundSpeedLong, 0.0F);
    EXPECT_FLOAT_EQ(body().vbw.groundSpeedTrans, -0.2F);
    EXPECT_EQ(+body().vbw.groundStatus, 'V');

    ASSERT_TRUE(Accepts(*layer, "RAOSD,35.1,A,,P,10.2,P,15.3,0.1,N"));
    EXPECT_FLOAT_EQ(body().osd.heading, 35.1F);
    EXPECT_EQ(+body().osd.course, 0.0F);
    EXPECT_FLOAT_EQ(body().osd.drift, 0.1F);
    EXPECT_EQ(+body().osd.speedUnits, 'N');
}

TEST_F(NavigationParse, RmaReadsStatusAndPositionOnly) {
    ASSERT_TRUE(Accepts(*layer, "GPRMA,A,4807.038,N,01131.000,W,,,12.5,,,"));
    EXPECT_EQ(+body().rma.status, 'A');
    EXPECT_NEAR(body().rma.position.latitude, 48.1173, 1e-4);
    EXPECT_NEAR(body().rma.position.longitude, -11.516667, 1e-4);
    ASSERT_TRUE(Accepts(*layer, "GPRMA,V,"));
    EXPECT_EQ(+body().rma.status, 'V');
    EXPECT_EQ(+body().rma.position.latitude, 91.0F);
}

TEST_F(NavigationParse, WplWaypointIdentifier) {
    ASSERT_TRUE(Accepts(*layer, "GPWPL,4917.16,N,12310.64,W,003"));
    EXPECT_NEAR(body().wpl.position.latitude, 49.286, 1e-4);
    EXPECT_NEAR(body().wpl.position.longitude, -123.177333, 1e-4);
    EXPECT_STREQ(body().wpl.waypointId, "003");
    EXPECT_EQ(+layer->received.group, GroupUnknown);

    ASSERT_TRUE(Accepts(*layer, "GPWPL,4917.16,N,12310.64,W,"));
    EXPECT_STREQ(body().wpl.waypointId, " ");
}

TEST_F(NavigationParse, WplIdentifierLongerThanItsRoomIsCut) {
    SentenceRecord record{};
    const std::string identifier(80, 'K');
    std::string line = "$GPWPL,4917.16,N,12310.64,W," + identifier + "*00\r\n";
    ASSERT_TRUE(ParseWpl(line, record));
    EXPECT_EQ(std::strlen(record.body.wpl.waypointId),
              static_cast<std::size_t>(kWaypointIdRoom - 1));
    EXPECT_EQ(std::string(record.body.wpl.waypointId), identifier.substr(0, kWaypointIdRoom - 1));
}

TEST_F(NavigationParse, ParserWithoutClosingStarRefuses) {
    SentenceRecord record{};
    char line[] = "$HEHDT,274.07,T";
    EXPECT_FALSE(ParseHdt(std::span<char>(line, std::strlen(line)), record));
    char wpl[] = "$GPWPL,4917.16,N,12310.64,W,003";
    EXPECT_FALSE(ParseWpl(std::span<char>(wpl, std::strlen(wpl)), record));
}

}  // namespace
}  // namespace tideload
