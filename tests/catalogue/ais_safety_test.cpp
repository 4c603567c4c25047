#include "catalogue/ais_safety.h"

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

struct AcceptCase {
    const char* legend;
    char start;
    std::string text;
    bool accepted;
};

const std::string k62(62, '0');

class AisAcceptance : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AisAcceptance, AcceptsOrRefuses) {
    auto layer = std::make_unique<SentenceLayer>();
    EXPECT_EQ(Accepts(*layer, GetParam().text, GetParam().start), GetParam().accepted)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AisAcceptance,
    ::testing::Values(
        AcceptCase{"vdm plain", '!', "AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0", true},
        AcceptCase{"vdm empty fill bits", '!', "AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,", false},
        AcceptCase{"vdm fill bits 6", '!', "AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,6", true},
        AcceptCase{"vdm fill bits 7", '!', "AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,7", false},
        AcceptCase{"vdm count 10", '!', "AIVDM,10,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0", false},
        AcceptCase{"vdm sequence 10", '!', "AIVDM,2,1,10,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0", false},
        AcceptCase{"vdm 5 fields", '!', "AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L", false},
        AcceptCase{"vdm 62 characters without sequence", '!', "AIVDM,2,1,,," + k62 + ",0", true},
        AcceptCase{"vdo empty channel", '!', "AIVDO,1,1,,,B3aC3LP00063aj7RNpl03wSUwP06,0", true},
        AcceptCase{"abm plain", '!', "AIABM,1,1,2,366999712,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0",
                   true},
        AcceptCase{"abm message 8", '!', "AIABM,1,1,2,366999712,2,8,1P000Oh1IT,0", false},
        AcceptCase{"abm message 12", '!', "AIABM,1,1,2,366999712,2,12,1P000Oh1IT,0", true},
        AcceptCase{"abm empty channel", '!', "AIABM,1,1,2,366999712,,6,1P000Oh1IT,0", false},
        AcceptCase{"abm channel 4", '!', "AIABM,1,1,2,366999712,4,6,1P000Oh1IT,0", false},
        AcceptCase{"abm empty sequence", '!', "AIABM,1,1,,366999712,1,6,1P000Oh1IT,0", false},
        AcceptCase{"abm sequence 4", '!', "AIABM,1,1,4,366999712,1,6,1P000Oh1IT,0", false},
        AcceptCase{"abm count 0", '!', "AIABM,0,1,1,366999712,1,6,1P000Oh1IT,0", false},
        AcceptCase{"abm empty count", '!', "AIABM,,1,1,366999712,1,6,1P000Oh1IT,0", false},
        AcceptCase{"abm empty number", '!', "AIABM,1,,1,366999712,1,6,1P000Oh1IT,0", false},
        AcceptCase{"abm destination of ten digits", '!', "AIABM,1,1,1,1000000000,1,6,1P000Oh1IT,0",
                   false},
        AcceptCase{"abm negative destination", '!', "AIABM,1,1,1,-1,1,6,1P000Oh1IT,0", false},
        AcceptCase{"abm empty destination", '!', "AIABM,1,1,1,,1,6,1P000Oh1IT,0", true},
        AcceptCase{"bbm any channel", '!', "AIBBM,1,1,,7,8,H>4nJ3P0000,2", true},
        AcceptCase{"bbm fill bits 6", '!', "AIBBM,1,1,,1,8,H>4nJ3P0000,6", false},
        AcceptCase{"txt number 0", '$', "GPTXT,01,00,02,ANTENNA OK", false},
        AcceptCase{"txt count 100", '$', "GPTXT,100,01,02,ANTENNA OK", false},
        AcceptCase{"txt empty fields", '$', "GPTXT,,,,", true},
        AcceptCase{"ack two fields", '$', "AIACK,005,1", false},
        AcceptCase{"aca 18 fields", '$', "AIACA,0,,,,,,,,,0,0000,0,0000,0,0,0,,0", false},
        AcceptCase{"ssd 7 fields", '$', "AISSD,DK1234,MY SHIP,100,20,5,6,0", false}),
    [](const ::testing::TestParamInfo<AcceptCase>& test) {
        std::string name = test.param.legend;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

class AisParse : public ::testing::Test {
  protected:
    std::unique_ptr<SentenceLayer> layer = std::make_unique<SentenceLayer>();
    const SentenceBody& body() const { return layer->received.body; }
};

TEST_F(AisParse, VdmFields) {
    ASSERT_TRUE(Accepts(*layer, "AIVDM,2,1,7,B,55NBX2P00001L@K;?H4pT4t,2", '!'));
    const EncapsulationBody& vdm = body().encapsulation;
    EXPECT_EQ(vdm.sentenceCount, 2);
    EXPECT_EQ(vdm.sentenceNumber, 1);
    EXPECT_EQ(vdm.sequenceId, 7);
    EXPECT_EQ(vdm.channel, 'B');
    EXPECT_STREQ(vdm.payload, "55NBX2P00001L@K;?H4pT4t");
    EXPECT_EQ(vdm.fillBits, 2);
    EXPECT_EQ(layer->received.group, GroupAis);

    ASSERT_TRUE(Accepts(*layer, "AIVDO,1,1,,,B3aC3LP00063aj7RNpl03wSUwP06,0", '!'));
    EXPECT_EQ(vdm.sequenceId, -128);
    EXPECT_EQ(vdm.channel, -128);
    EXPECT_STREQ(vdm.payload, "B3aC3LP00063aj7RNpl03wSUwP06");
}

// A payload may take the body's room of 72 characters whatever the
// sequential identifier; receivers send such lines of up to 92 characters.
TEST(AisPayloadLength, PayloadsUpToTheRoomOfTheBody) {
    struct Case {
        const char* sequence;
        std::size_t length;
        bool accepted;
    };
    const Case cases[] = {
        {" ", 63, true}, {" ", 72, true}, {" ", 73, false}, {"9", 72, true}, {"9", 73, false},
    };
    for (const Case& c : cases) {
        std::string line = std::string("!AIVDM,2,1,") + c.sequence + ",A," +
                           std::string(c.length, 'w') + ",0*00\r\n";
        SentenceRecord record{};
        EXPECT_EQ(ParseVdm(line, record), c.accepted) << c.sequence << " " << c.length;
        EXPECT_EQ(record.body.encapsulation.channel, 'A');
    }
}

TEST_F(AisParse, AbmAndBbmFields) {
    ASSERT_TRUE(Accepts(*layer, "AIABM,1,1,2,366999712,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0", '!'));
    const EncapsulationBody& abm = body().encapsulation;
    EXPECT_EQ(abm.sequenceId, 2);
    EXPECT_EQ(+abm.destination, 366999712);
    EXPECT_EQ(abm.channel, 2);
    EXPECT_EQ(abm.messageId, 6);
    EXPECT_STREQ(abm.payload, "1P000Oh1IT1svTP2r:43grwb0Eq4");

    ASSERT_TRUE(Accepts(*layer, "AIBBM,3,2,,1,8,H>4nJ3P0000,2", '!'));
    EXPECT_EQ(abm.sentenceCount, 3);
    EXPECT_EQ(abm.sentenceNumber, 2);
    EXPECT_EQ(abm.sequenceId, -128);
    EXPECT_EQ(abm.channel, 1);
    EXPECT_EQ(abm.messageId, 8);
    EXPECT_EQ(abm.fillBits, 2);
}

TEST_F(AisParse, TxtFieldsAndLongText) {
    ASSERT_TRUE(Accepts(*layer, "GPTXT,01,01,,ANTENNA OPEN"));
    EXPECT_EQ(body().txt.sentenceCount, 1);
    EXPECT_EQ(body().txt.textId, -128);
    EXPECT_STREQ(body().txt.text, "ANTENNA OPEN");

    const std::string text(70, 'T');
    std::string line = "$GPTXT,01,01,02," + text + "*00\r\n";
    SentenceRecord record{};
    std::memset(&record.body, 'x', sizeof record.body);
    ASSERT_TRUE(ParseTxt(line, record));
    EXPECT_EQ(std::string(record.body.txt.text), text.substr(0, 61));
    EXPECT_EQ(record.body.txt.text[61], '\0');
}

TEST_F(AisParse, AbkChannelLetterAndAckSentinel) {
    ASSERT_TRUE(Accepts(*layer, "AIABK,366999712,B,8,2,0"));
    EXPECT_EQ(+body().abk.mmsi, 366999712);
    EXPECT_EQ(body().abk.channel, 1);
    EXPECT_EQ(body().abk.messageId, 8);
    EXPECT_EQ(body().abk.messageSequence, 2);
    EXPECT_EQ(body().abk.ackType, 0);
    ASSERT_TRUE(Accepts(*layer, "AIABK,366999712,,8,2,0"));
    EXPECT_EQ(body().abk.channel, -128);

    ASSERT_TRUE(Accepts(*layer, "AIACK,"));
    EXPECT_EQ(+body().ack.alarmId, 1000);
    ASSERT_TRUE(Accepts(*layer, "AIACK,042"));
    EXPECT_EQ(+body().ack.alarmId, 42);
}

TEST_F(AisParse, AlrKeepsAnEmptyDescriptionAsABlankAndCutsALongOne) {
    ASSERT_TRUE(Accepts(*layer, "AIALR,123456.00,042,A,V,"));
    EXPECT_EQ(body().alr.utcTime.hour, 12);
    EXPECT_EQ(+body().alr.alarmNumber, 42);
    EXPECT_EQ(body().alr.condition, 'A');
    EXPECT_EQ(body().alr.ackState, 'V');
    EXPECT_STREQ(body().alr.description, " ");

    const std::string description(90, 'd');
    std::string line = "$AIALR,123456.00,042,A,V," + description + "*00\r\n";
    SentenceRecord record{};
    ASSERT_TRUE(ParseAlr(line, record));
    EXPECT_EQ(std::string(record.body.alr.description), description.substr(0, 74));
}

TEST_F(AisParse, AcaAndAcsFields) {
    // Longer than a received line may be, so read by the parser itself.
    char line[] =
        "$AIACA,1,1234.56,N,00530.00,E,1200.00,S,00400.00,W,2,2087,0,2088,0,0,1,C,1,101010.00*"
        "00\r\n";
    SentenceRecord record{};
    ASSERT_TRUE(ParseAca(std::span<char>(line, std::strlen(line)), record));
    const AcaBody& aca = record.body.aca;
    EXPECT_EQ(aca.sequenceNumber, 1);
    EXPECT_NEAR(aca.northEast.latitude, 12.576, 1e-4);
    EXPECT_FLOAT_EQ(aca.northEast.longitude, 5.5F);
    EXPECT_FLOAT_EQ(aca.southWest.latitude, -12.0F);
    EXPECT_FLOAT_EQ(aca.southWest.longitude, -4.0F);
    EXPECT_EQ(aca.zoneSize, 2);
    EXPECT_EQ(+aca.channelA, 2087);
    EXPECT_EQ(+aca.channelB, 2088);
    EXPECT_EQ(aca.powerLevel, 1);
    EXPECT_EQ(aca.source, 'C');
    EXPECT_EQ(aca.inUse, 1);
    EXPECT_EQ(aca.inUseTime.hour, 10);
    EXPECT_EQ(aca.inUseTime.second, 10);

    ASSERT_TRUE(Accepts(*layer, "AIACS,3,002570007,121212.00,15,06,2024"));
    const AcsBody& acs = body().acs;
    EXPECT_EQ(acs.sequenceNumber, 3);
    EXPECT_EQ(+acs.mmsi, 2570007);
    EXPECT_EQ(acs.utcTime.minute, 12);
    EXPECT_EQ(acs.day, 15);
    EXPECT_EQ(acs.month, 6);
    EXPECT_EQ(+acs.year, 2024);
}

TEST_F(AisParse, SsdSentinelsAndCutTexts) {
    ASSERT_TRUE(Accepts(*layer, "AISSD,,,,,,,,"));
    const SsdBody& ssd = body().ssd;
    EXPECT_STREQ(ssd.callSign, "");
    EXPECT_STREQ(ssd.name, "");
    EXPECT_EQ(+ssd.refA, 512);
    EXPECT_EQ(+ssd.refB, 512);
    EXPECT_EQ(ssd.refC, 64);
    EXPECT_EQ(ssd.refD, 64);
    EXPECT_EQ(ssd.dte, 2);
    EXPECT_STREQ(ssd.sourceId, " ");

    ASSERT_TRUE(Accepts(*layer, "AISSD,CALLSIGN9,A NAME OF TWENTY-FIVE CHARS,1,2,3,4,1,AI"));
    EXPECT_STREQ(ssd.callSign, "CALLSIG");
    EXPECT_STREQ(ssd.name, "A NAME OF TWENTY-FIV");
    EXPECT_EQ(+ssd.refA, 1);
    EXPECT_EQ(ssd.dte, 1);
    EXPECT_STREQ(ssd.sourceId, "AI");
}

TEST_F(AisParse, VsdSentinels) {
    ASSERT_TRUE(Accepts(*layer, "AIVSD,,,,,,,,,"));
    const VsdBody& vsd = body().vsd;
    EXPECT_EQ(+vsd.shipType, 256);
    EXPECT_EQ(+vsd.draught, kRealNotAvailable);
    EXPECT_EQ(+vsd.personsOnBoard, 8192);
    EXPECT_STREQ(vsd.destination, "");
    EXPECT_EQ(vsd.eta.hour, 24);
    EXPECT_EQ(vsd.etaDay, 32);
    EXPECT_EQ(vsd.etaMonth, 13);
    EXPECT_EQ(vsd.navStatus, 128);
    EXPECT_EQ(vsd.regionalFlags, 0);

    ASSERT_TRUE(Accepts(*layer, "AIVSD,326,5.5,12,ROTTERDAM,063000.00,24,12,5,1"));
    EXPECT_EQ(+vsd.shipType, 70);  // low 8 bits of 326
    EXPECT_FLOAT_EQ(+vsd.draught, 5.5F);
    EXPECT_STREQ(vsd.destination, "ROTTERDAM");
    EXPECT_EQ(vsd.eta.hour, 6);
    EXPECT_EQ(vsd.etaMonth, 12);
}

TEST_F(AisParse, AiqAndSmg) {
    // "Q" at index 5 makes a query only with one data field; AIQ has two.
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"AIAIQ,Smg,3", true},
        {"AIAIQ,VDM,3", false},
        {"AIAIQ,smg,3", false},
        {"AIAIQ,Smg", false},
    };
    for (const Case& c : cases) {
        auto fresh = std::make_unique<SentenceLayer>();
        const bool read = Accepts(*fresh, c.text);
        EXPECT_EQ(read && std::strcmp(fresh->received.formatter, "AIQ") == 0, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(fresh->received.body.aiq.number, 3);
            EXPECT_EQ(fresh->received.group, GroupUnknown);
        }
    }
    ASSERT_TRUE(Accepts(*layer, "AIGPQ,RMC"));
    EXPECT_STREQ(layer->received.formatter, "Q");
    EXPECT_STREQ(body().query.formatter, "RMC");

    ASSERT_TRUE(Accepts(*layer, "AISmg,,7"));
    EXPECT_STREQ(body().smg.text, " ");
    EXPECT_EQ(body().smg.number, 7);

    const std::string text(85, 's');
    std::string line = "$AISmg," + text + ",7*00\r\n";
    SentenceRecord record{};
    ASSERT_TRUE(ParseSmg(line, record));
    EXPECT_EQ(std::string(record.body.smg.text), text.substr(0, 79));
    EXPECT_EQ(record.body.smg.number, 7);
}

}  // namespace
}  // namespace tideload
