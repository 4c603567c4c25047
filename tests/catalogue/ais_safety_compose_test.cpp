#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "catalogue/ais_safety.h"
#include "sentence_lines.h"

namespace tideload {
namespace {

using test::Addressed;
using test::Composed;

constexpr TimeOfDay kNoTime{24, 60, 60, 0};

SentenceRecord Encapsulation(const char* formatter, EncapsulationBody body) {
    SentenceRecord record = Addressed("AI", formatter);
    record.body.encapsulation = body;
    return record;
}

EncapsulationBody Fragment(std::int8_t count, std::int8_t number, std::int8_t sequence,
                           std::int8_t channel, const char* payload, std::int8_t fill,
                           std::int8_t messageId = 0, std::int32_t destination = 0) {
    EncapsulationBody body{};
    body.sentenceCount = count;
    body.sentenceNumber = number;
    body.sequenceId = sequence;
    body.fillBits = fill;
    std::snprintf(body.payload, sizeof body.payload, "%s", payload);
    body.channel = channel;
    body.messageId = messageId;
    body.destination = destination;
    return body;
}

SentenceRecord Alr(TimeOfDay time, std::uint16_t number, char condition, char ackState,
                   const char* description) {
    SentenceRecord record = Addressed("AI", "ALR");
    record.body.alr.utcTime = time;
    record.body.alr.alarmNumber = number;
    record.body.alr.condition = condition;
    record.body.alr.ackState = ackState;
    std::snprintf(record.body.alr.description, sizeof record.body.alr.description, "%s",
                  description);
    return record;
}

SentenceRecord Ssd(const char* callSign, const char* name, std::uint16_t refA, std::uint16_t refB,
                   std::uint8_t refC, std::uint8_t refD, std::uint8_t dte, const char* source) {
    SentenceRecord record = Addressed("AI", "SSD");
    SsdBody& ssd = record.body.ssd;
    std::snprintf(ssd.callSign, sizeof ssd.callSign, "%s", callSign);
    std::snprintf(ssd.name, sizeof ssd.name, "%s", name);
    ssd.refA = refA;
    ssd.refB = refB;
    ssd.refC = refC;
    ssd.refD = refD;
    ssd.dte = dte;
    std::snprintf(ssd.sourceId, sizeof ssd.sourceId, "%s", source);
    return record;
}

SentenceRecord Vsd(std::uint16_t shipType, float draught, std::uint16_t persons,
                   const char* destination, TimeOfDay eta, std::uint8_t day, std::uint8_t month,
                   std::uint8_t status, std::uint8_t flags) {
    SentenceRecord record = Addressed("AI", "VSD");
    VsdBody& vsd = record.body.vsd;
    vsd.shipType = shipType;
    vsd.draught = draught;
    vsd.personsOnBoard = persons;
    std::snprintf(vsd.destination, sizeof vsd.destination, "%s", destination);
    vsd.eta = eta;
    vsd.etaDay = day;
    vsd.etaMonth = month;
    vsd.navStatus = status;
    vsd.regionalFlags = flags;
    return record;
}

SentenceRecord Acs(std::uint8_t sequence, std::int32_t mmsi, TimeOfDay time, std::uint8_t day,
                   std::uint8_t month, std::uint16_t year) {
    SentenceRecord record = Addressed("AI", "ACS");
    record.body.acs = AcsBody{sequence, mmsi, time, day, month, year};
    return record;
}

SentenceRecord Aca(Position northEast, Position southWest, char source, TimeOfDay time) {
    SentenceRecord record = Addressed("AI", "ACA");
    record.body.aca = AcaBody{1, northEast, southWest, 2, 2087, 0, 2088, 0, 0, 1, source, 1, time};
    return record;
}

SentenceRecord Abk(std::int32_t mmsi, std::int8_t channel) {
    SentenceRecord record = Addressed("AI", "ABK");
    record.body.abk = AbkBody{mmsi, channel, 8, 2, 0};
    return record;
}

SentenceRecord Ack(std::uint16_t alarm) {
    SentenceRecord record = Addressed("AI", "ACK");
    record.body.ack.alarmId = alarm;
    return record;
}

const Position kCorner{12.0F + 34.567F / 60.0F, 5.5F};
const Position kNoCorner{91.0F, 181.0F};

struct Case {
    const char* legend;
    SentenceRecord record;
    const char* expected;
};

TEST(AisCompose, ExactText) {
    const Case cases[] = {
        {"abk", Abk(366999712, 1), "$AIABK,366999712,B,8,2,0*2A\r\n"},
        {"abk without mmsi and channel", Abk(0, -128), "$AIABK,,,8,2,0*56\r\n"},
        {"ack", Ack(5), "$AIACK,005*58\r\n"},
        {"ack not available", Ack(1000), "$AIACK,*6D\r\n"},
        {"abm with channel 2",
         Encapsulation("ABM",
                       Fragment(1, 1, 2, 2, "1P000Oh1IT1svTP2r:43grwb0Eq4", 0, 6, 366999712)),
         "!AIABM,1,1,2,366999712,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0*59\r\n"},
        {"bbm", Encapsulation("BBM", Fragment(1, 1, -128, 1, "H>4nJ3P0000", 2, 8)),
         "!AIBBM,1,1,,1,8,H>4nJ3P0000,2*57\r\n"},
        {"vdm", Encapsulation("VDM", Fragment(1, 1, -128, 'B', "13aGhtw0R<OJf=6LgQ?Ad1FF05`L", 0)),
         "!AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0*24\r\n"},
        {"vdm without channel",
         Encapsulation("VDM", Fragment(2, 1, 3, -128, "55NBX2P00001L@K;?H4pT4t0000000000000", 0)),
         "!AIVDM,2,1,3,,55NBX2P00001L@K;?H4pT4t0000000000000,0*3B\r\n"},
        {"alr", Alr({12, 34, 56, 0}, 42, 'A', 'V', "Fire in engine room"),
         "$AIALR,123456.00,42,A,V,Fire in engine room*4D\r\n"},
        {"alr without time, condition and state", Alr(kNoTime, 42, '\0', '\0', ""),
         "$AIALR,,42,,,*7D\r\n"},
        {"ssd", Ssd("DK1234", "MY SHIP", 100, 20, 5, 6, 0, "AI"),
         "$AISSD,DK1234,MY SHIP,100,20,5,6,0,AI*79\r\n"},
        {"ssd not available", Ssd("", "", 512, 512, 64, 64, 2, ""), "$AISSD,,,,,,,,*4C\r\n"},
        {"vsd; the draught keeps its width of four",
         Vsd(70, 5.0F, 12, "ROTTERDAM", {6, 30, 0, 0}, 24, 12, 5, 0),
         "$AIVSD,70, 5.0,12,ROTTERDAM,063000.00,24,12,5,0*03\r\n"},
        {"vsd not available, draught 30", Vsd(256, 30.0F, 8192, "", kNoTime, 32, 13, 128, 16),
         "$AIVSD,,,,,,,,,*65\r\n"},
        {"vsd at its limits, ETA month 13 empty",
         Vsd(255, 25.5F, 8191, "", kNoTime, 31, 13, 15, 15),
         "$AIVSD,255,25.5,8191,,,31,,15,15*48\r\n"},
        {"acs", Acs(3, 2570007, {12, 12, 12, 0}, 15, 6, 2024),
         "$AIACS,3,002570007,121212.00,15,06,2024*76\r\n"},
        {"acs without time", Acs(0, 0, kNoTime, 0, 0, 0), "$AIACS,0,000000000,,00,00,0000*59\r\n"},
        {"aca corner at 12 degrees 34.567 minutes north",
         Aca(kCorner, {-12.0F, -4.0F}, 'C', {10, 10, 10, 0}),
         "$AIACA,1,1234.56,N,00530.00,E,1200.00,S,00400.00,W,2,2087,0,2088,0,0,1,C,1,101010.00*"
         "3E\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Composed(c.record), c.expected) << c.legend;
    }
}

TEST(AisCompose, AcaCornersNotAvailable) {
    SentenceRecord record = Addressed("AI", "ACA");
    record.body.aca =
        AcaBody{0, kNoCorner, {-91.0F, -181.0F}, 0, 0, 0, 0, 0, 0, 0, '\0', 0, kNoTime};
    EXPECT_EQ(Composed(record), "$AIACA,0,,,,,,,,,0,0000,0,0000,0,0,0,,0,*57\r\n");
}

// Composed text read back by the parser gives the body it came from.
TEST(AisCompose, RoundTrips) {
    const Case cases[] = {
        {"abk", Abk(366999712, 1), nullptr},
        {"abk empty channel", Abk(0, -128), nullptr},
        {"ack", Ack(5), nullptr},
        {"abm",
         Encapsulation("ABM", Fragment(1, 1, 2, 2, "1P000Oh1IT1svTP2r:43grwb0Eq4", 0, 12, 1)),
         nullptr},
        {"bbm", Encapsulation("BBM", Fragment(2, 2, -128, 3, "H>4nJ3P0000", 2, 14)), nullptr},
        {"vdo", Encapsulation("VDO", Fragment(2, 2, 9, 'A', "B3aC3LP00063aj7RNpl03wSUwP06", 4)),
         nullptr},
        {"alr", Alr({12, 34, 56, 0}, 42, 'A', 'V', "Fire in engine room"), nullptr},
        {"ssd", Ssd("DK1234", "MY SHIP", 100, 20, 5, 6, 0, "AI"), nullptr},
        {"vsd", Vsd(70, 5.0F, 12, "ROTTERDAM", {6, 30, 0, 0}, 24, 12, 5, 0), nullptr},
        {"acs", Acs(3, 2570007, {12, 12, 12, 0}, 15, 6, 2024), nullptr},
        {"aca", Aca({12.5F, 5.5F}, {-12.0F, -4.0F}, 'C', {10, 10, 10, 0}), nullptr},
    };
    for (const Case& c : cases) {
        std::string text = Composed(c.record);
        char line[kReceiveBufferSize] = {};
        std::snprintf(line, sizeof line, "%s", text.c_str());
        SentenceRecord read{};
        ASSERT_TRUE(SentenceLayer::ParseByType(line, sizeof line, read))
            << c.legend << ": " << text;
        EXPECT_EQ(std::memcmp(&read.body, &c.record.body, sizeof read.body), 0)
            << c.legend << ": " << text;
    }
}

}  // namespace
}  // namespace tideload
