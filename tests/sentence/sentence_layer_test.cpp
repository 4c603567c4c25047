#include "sentence/sentence_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/sentence_text.h"

namespace tideload {
namespace {

using test::Closed;

class SentenceLayerTest : public ::testing::Test {
  protected:
    DecodeResult Decode(const std::string& line) { return layer.DecodeSentence(line.c_str()); }

    std::string Encode(const char* formatter, const char* talker = "P") {
        char text[100];
        std::memset(text, 0, sizeof text);
        if (!layer.EncodeSentence(text, sizeof text, formatter, talker)) {
            return "fails";
        }
        return text;
    }

    // What the engine does before it sends a DBG item.
    void SetDbgItem(std::int16_t code, std::int32_t value) {
        ProprietaryBlock& p = layer.store.proprietary;
        p.dbgCodes[0] = code;
        p.dbgValues[0] = value;
        for (int i = 1; i < kDbgItemCount; ++i) {
            p.dbgCodes[i] = 999;
            p.dbgValues[i] = 0;
        }
    }

    SentenceLayer layer;
};

TEST_F(SentenceLayerTest, EngineTstRequest) {
    ProprietaryBlock& p = layer.store.proprietary;
    p.tstNumber = 99999;
    p.tstTwoDigit = 99;
    p.tstLowerLetter = '@';
    p.tstUpperLetter = '@';
    p.tstParameter = 16;
    EXPECT_EQ(Encode("TST"), "$PTST,,,,,00016*18\r\n");
}

TEST_F(SentenceLayerTest, DbgIsShortUntilALongFormDbgArrivesAndShortAgainAfterAShortOne) {
    SetDbgItem(103, 5);
    EXPECT_EQ(Encode("DBG"), "$PDBG,103,5,,0,,0,,0*26\r\n");

    ASSERT_EQ(Decode(Closed("$PQXN,A,DBG,104,5,,,,,,")), DecodeResult::Read);
    EXPECT_EQ(layer.store.proprietary.dbgLetter, 'A');
    SetDbgItem(103, 5);
    EXPECT_EQ(Encode("DBG"), Closed("$PQXN,A,DBG,103,5,,0,,0,,0"));
    EXPECT_EQ(Encode("DBG"), Closed("$PQXN,A,DBG,103,5,,0,,0,,0")) << "the stored letter stays";

    ASSERT_EQ(Decode(Closed("$PDBG,104,6,,,,,,")), DecodeResult::Read);
    EXPECT_EQ(layer.store.proprietary.dbgLetter, 0);
    SetDbgItem(103, 5);
    EXPECT_EQ(Encode("DBG"), "$PDBG,103,5,,0,,0,,0*26\r\n");
}

TEST_F(SentenceLayerTest, ReceivedDbgMarksItemsFreshAndNeverClearsAFlag) {
    ASSERT_EQ(Decode(Closed("$PDBG,,,,,,,,")), DecodeResult::Read);
    ProprietaryBlock& p = layer.store.proprietary;
    for (int i = 0; i < kDbgItemCount; ++i) {
        EXPECT_EQ(p.dbgFresh[i], 1) << "empty code 999 counts as arrived, item " << i;
        EXPECT_EQ(+p.dbgCodes[i], 999);
    }

    p.dbgFresh[0] = 0;
    p.dbgFresh[1] = 0;
    p.dbgFresh[2] = 0;
    ASSERT_EQ(Decode(Closed("$PDBG,104,12,-1,0,1000,0,000,7")), DecodeResult::Read);
    EXPECT_EQ(p.dbgFresh[0], 1) << "code 104";
    EXPECT_EQ(p.dbgFresh[1], 0) << "negative code";
    EXPECT_EQ(p.dbgFresh[2], 0) << "code above 999";
    EXPECT_EQ(p.dbgFresh[3], 1) << "still set from before, and code 0 is fresh";
    EXPECT_EQ(+p.dbgCodes[0], 104);
    EXPECT_EQ(+p.dbgValues[0], 12);
    EXPECT_EQ(+p.dbgValues[3], 7);
    EXPECT_EQ(layer.received.group, GroupProprietary);
}

TEST_F(SentenceLayerTest, EncodingTwiceGivesTheSameText) {
    ASSERT_EQ(Decode(Closed("$PMOB,0A0B0C,3,1F,,A1B2")), DecodeResult::Read);
    const std::string first = Encode("MOB");
    EXPECT_EQ(first, Closed("$PMOB,0A0B0C,3,1F,,A1B2"));
    EXPECT_EQ(Encode("MOB"), first);
}

TEST_F(SentenceLayerTest, EachProprietarySentenceIsStoredAndComposedFromTheStore) {
    const char* texts[] = {
        "$PMID,000000001,000000002",          "$PBDY,000000003,left,right,0,1",
        "$PTST,00004,05,b,C,00006",           "$PFRQ,000000007,8,000000009,10",
        "$PBTH,001,002,003,004,005,006,text", "$PTPS,-12,status",
        "$PMOB,ABCDEF,9,0E,0F,0102",
    };
    for (const char* text : texts) {
        ASSERT_EQ(Decode(Closed(text)), DecodeResult::Read) << text;
    }
    const char* formatters[] = {"MID", "BDY", "TST", "FRQ", "BTH", "TPS", "MOB"};
    for (std::size_t i = 0; i < std::size(formatters); ++i) {
        EXPECT_EQ(Encode(formatters[i]), Closed(texts[i])) << formatters[i];
    }
}

struct NoComposerCase {
    const char* formatter;
    const char* talker;
};

TEST_F(SentenceLayerTest, FormattersWithoutComposerOrBadHeadersFail) {
    const NoComposerCase cases[] = {
        {"LRF", "GP"}, {"DSC", "GP"}, {"VER", "GP"}, {"TXT", "AI"},  {"XYZ", "GP"},
        {"GGA", "GP"}, {"Q", "GP"},   {"DBGX", "P"}, {"DBG", "PQX"},
    };
    for (const NoComposerCase& c : cases) {
        EXPECT_EQ(Encode(c.formatter, c.talker), "fails") << c.talker << c.formatter;
    }
}

TEST_F(SentenceLayerTest, EncodingIntoATooSmallBufferFailsWithoutOverrun) {
    SetDbgItem(103, 5);
    char tight[25];  // the sentence needs 26 with its NUL
    EXPECT_FALSE(layer.EncodeSentence(tight, sizeof tight, "DBG", "P"));
    char exact[26];
    EXPECT_TRUE(layer.EncodeSentence(exact, sizeof exact, "DBG", "P"));
    EXPECT_STREQ(exact, "$PDBG,103,5,,0,,0,,0*26\r\n");
}

TEST_F(SentenceLayerTest, QueryIsReadWithGroup88) {
    ASSERT_EQ(Decode("$AIGPQ,RMC*3E\r\n"), DecodeResult::Read);
    EXPECT_STREQ(layer.received.talker, "AI");
    EXPECT_STREQ(layer.received.formatter, "Q");
    EXPECT_EQ(layer.received.group, GroupQuery);
    EXPECT_STREQ(layer.received.body.query.formatter, "RMC");
}

struct RefusedLine {
    const char* legend;
    std::string line;
};

TEST_F(SentenceLayerTest, RefusedLinesLeaveTheStoreAlone) {
    const SentenceStore before = layer.store;
    const RefusedLine lines[] = {
        {"LF alone", "$PDBG,104,5,,,,,,*0D\n"},
        {"bad check sum", "$PDBG,104,5,,,,,,*00\r\n"},
        {"no check sum", "$PDBG,104,5,,,,,,\r\n"},
        {"wrong field count", Closed("$PDBG,104,5,,,,,")},
        {"formatter without parser", Closed("$GPLRF,1,2,3")},
        {"formatter in lower case", Closed("$GPgga,1,2,3")},
        {"query for a longer formatter", Closed("$AIGPQ,RMCX")},
        {"query with two fields", Closed("$AIGPQ,RMC,GGA")},
        {"longer than 82 characters", Closed("$PTPS,1," + std::string(80, 'x'))},
        {"far longer than any buffer", Closed("$PTPS,1," + std::string(5000, ','))},
        {"empty", ""},
        {"start character only", "$"},
        {"line end only", "\r\n"},
    };
    for (const RefusedLine& c : lines) {
        EXPECT_EQ(Decode(c.line), DecodeResult::Refused) << c.legend;
    }
    EXPECT_EQ(std::memcmp(&before, &layer.store, sizeof before), 0);
}

TEST_F(SentenceLayerTest, AnUnreadableLineAfterAGoodOneKeepsTheStoredValues) {
    ASSERT_EQ(Decode(Closed("$PTPS,-4444,ok")), DecodeResult::Read);
    EXPECT_EQ(Decode(Closed("$PTPS,1")), DecodeResult::Refused);
    EXPECT_EQ(+layer.store.proprietary.tpsCode, -4444);
    EXPECT_STREQ(layer.store.proprietary.tpsText, "ok");
    EXPECT_EQ(Encode("TPS"), Closed("$PTPS,-4444,ok"));
}

TEST_F(SentenceLayerTest, FullLineWithSixteenEmptyFieldsDecodesAndSeventeenDoNot) {
    // ACA has 19 data fields: sequence number, latitude, hemisphere, then
    // sixteen more, all empty here.
    const std::string sixteen = Closed("$GPACA," + std::string(25, '1') + "," +
                                       std::string(26, '2') + ",N" + std::string(16, ','));
    ASSERT_EQ(sixteen.size(), 82U);
    EXPECT_EQ(Decode(sixteen), DecodeResult::Read);

    const std::string seventeen = Closed("$GPACA," + std::string(25, '1') + "," +
                                         std::string(27, '2') + std::string(17, ','));
    ASSERT_EQ(seventeen.size(), 82U);
    EXPECT_EQ(Decode(seventeen), DecodeResult::Refused);

    const std::string shorter = Closed("$GPACA," + std::string(25, '1') + "," +
                                       std::string(26, '2') + std::string(17, ','));
    EXPECT_EQ(Decode(shorter), DecodeResult::Read) << "one character less fits";
}

// A type 5 message in one sentence of 92 characters, as real receivers send.
const char* const kLongVdm =
    "!AIVDM,1,1,,B,53R6dW400001=N3SSK5=0U8UB0tJ05@Pu<00000t2PQ735d076@E23lp000000000000000,2";

TEST_F(SentenceLayerTest, OverLongLinesAreReadOnlyWhenTheCallerAllowsThem) {
    const std::string line = Closed(kLongVdm);
    ASSERT_EQ(line.size(), 92U);
    EXPECT_EQ(Decode(line), DecodeResult::Refused) << "the device's 82 characters by default";
    ASSERT_EQ(layer.DecodeSentence(line.c_str(), kMaxLibraryLine), DecodeResult::MessageDecoded);
    EXPECT_EQ(layer.message.Type(), 5);
    EXPECT_EQ(layer.payloadBits.bitCount, 424);

    const std::string tooLong = Closed("$GPTXT,01,01,02," + std::string(80, 'x'));
    EXPECT_EQ(layer.DecodeSentence(tooLong.c_str(), kMaxLibraryLine), DecodeResult::Refused);
    EXPECT_EQ(layer.DecodeSentence(tooLong.c_str(), 1000), DecodeResult::Refused)
        << "never beyond the receive buffer";
}

TEST_F(SentenceLayerTest, TextAfterTheCheckSumIsIgnored) {
    struct Case {
        const char* legend;
        std::string line;
        DecodeResult result;
    };
    const std::string vdm = Closed("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0");
    const std::string gga = Closed("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,");
    const Case cases[] = {
        {"receiver's own text", vdm.substr(0, vdm.size() - 2) + ",b003660465\r\n",
         DecodeResult::MessageDecoded},
        {"text with commas after a short form", gga.substr(0, gga.size() - 2) + ",1,2,3,4\r\n",
         DecodeResult::Read},
        {"a blank", vdm.substr(0, vdm.size() - 2) + " \r\n", DecodeResult::MessageDecoded},
        {"text that takes the line past every limit",
         vdm.substr(0, vdm.size() - 2) + ",s28089,d-103,T39.44353985,x147521,r08TPHI1,1242958962," +
             std::string(60, 'x') + "\r\n",
         DecodeResult::MessageDecoded},
        {"text without a line end after it", vdm.substr(0, vdm.size() - 2) + ",b003660465",
         DecodeResult::Refused},
        {"a wrong check sum stays wrong", "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*00,b0\r\n",
         DecodeResult::Refused},
    };
    for (const Case& c : cases) {
        SentenceLayer fresh;
        EXPECT_EQ(fresh.DecodeSentence(c.line.c_str(), kMaxLibraryLine), c.result) << c.legend;
    }
}

TEST(ParseByTypeTest, ALineWithoutItsNulInsideTheBufferIsRefused) {
    const std::string line = Closed("$GPHDT,123.4,T");
    std::vector<char> buffer(line.begin(), line.end());  // no room for the NUL
    SentenceRecord record{};
    EXPECT_FALSE(SentenceLayer::ParseByType(buffer.data(), buffer.size(), record));
    buffer.push_back('\0');
    EXPECT_TRUE(SentenceLayer::ParseByType(buffer.data(), buffer.size(), record))
        << "the same line with its NUL";
}

TEST_F(SentenceLayerTest, ParserThatRefusesLeavesNoStoreUpdate) {
    EXPECT_EQ(Decode(Closed("$PMOB,00a1FF,1,0C,,")), DecodeResult::Refused);
    EXPECT_EQ(layer.store.proprietary.mobNumber, 0);
}

// Single-sentence message 1 as broadcast by a vessel.
const char* const kSingleVdm = "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0";

TEST_F(SentenceLayerTest, CompleteVdmIsUnpackedAndDecoded) {
    ASSERT_EQ(Decode(Closed(kSingleVdm)), DecodeResult::MessageDecoded);
    EXPECT_EQ(layer.payloadBits.bitCount, 168);
    EXPECT_EQ(layer.payloadBits.data[0] >> 2, 1) << "message type 1";
    EXPECT_EQ(layer.message.Type(), 1);
    EXPECT_EQ(layer.received.group, GroupAis);
}

TEST_F(SentenceLayerTest, TwoSentenceVdmCompletesOnTheSecond) {
    EXPECT_EQ(Decode(Closed(
                  "!AIVDM,2,1,3,B,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0")),
              DecodeResult::ReadNoMessage);
    EXPECT_EQ(Decode(Closed("!AIVDM,2,2,3,B,88888888880,2")), DecodeResult::MessageDecoded);
    EXPECT_EQ(layer.payloadBits.bitCount, 424);
    EXPECT_EQ(layer.message.Type(), 5);
}

// What a decoded message does to the target table: the station's entry (own
// ship's for VDO) and its VDM or VDO count, which an empty channel field
// leaves alone.
TEST(SentenceLayerAisTest, DecodedMessageUpdatesAndCountsItsEntry) {
    struct Case {
        const char* legend;
        const char* text;
        std::int32_t index;
        std::uint32_t vdmCount;
        std::uint32_t vdoCount;
    };
    const Case cases[] = {
        {"VDM on channel A", "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0", 1, 1, 0},
        {"VDM on channel B", "!AIVDM,1,1,,B,13u?etPv2;0n:dDPwUM1U1Cb069D,0", 1, 1, 0},
        {"VDM on channel 2", "!AIVDM,1,1,,2,13u?etPv2;0n:dDPwUM1U1Cb069D,0", 1, 1, 0},
        {"VDM with an empty channel", "!AIVDM,1,1,,,13u?etPv2;0n:dDPwUM1U1Cb069D,0", 1, 0, 0},
        {"VDO: own ship", "!AIVDO,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0", 0, 0, 1},
        {"VDO with an empty channel", "!AIVDO,1,1,,,13u?etPv2;0n:dDPwUM1U1Cb069D,0", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SentenceLayer layer;
        ASSERT_EQ(layer.DecodeSentence(Closed(c.text).c_str()), DecodeResult::MessageDecoded)
            << c.legend;
        const AisCodec& codec = layer.Codec();
        ASSERT_EQ(codec.LastTargetIndex(), c.index) << c.legend;
        const AisTarget& target = codec.Table().targets[c.index];
        const std::uint32_t mmsi = layer.message.As<AisPositionReport>().mmsi;
        EXPECT_EQ(target.mmsi, mmsi) << c.legend;
        EXPECT_EQ(target.vdmCount, c.vdmCount) << c.legend;
        EXPECT_EQ(target.vdoCount, c.vdoCount) << c.legend;
    }
}

TEST(SentenceLayerAisTest, SecondMessageOfAStationCountsInTheSameEntry) {
    SentenceLayer layer;
    ASSERT_EQ(layer.DecodeSentence(Closed(kSingleVdm).c_str()), DecodeResult::MessageDecoded);
    ASSERT_EQ(layer.DecodeSentence(Closed(kSingleVdm).c_str()), DecodeResult::MessageDecoded);
    EXPECT_EQ(layer.Codec().Table().targetCount, 2);
    EXPECT_EQ(layer.Codec().Table().targets[1].vdmCount, 2U);
}

TEST(SentenceLayerAisTest, MessageOfAnUnhandledTypeUpdatesNoTarget) {
    SentenceLayer layer;
    EXPECT_EQ(layer.DecodeSentence(Closed("!AIVDM,1,1,,A,0000000000000000000000000000,0").c_str()),
              DecodeResult::MessageRefused)
        << "type 0";
    EXPECT_EQ(layer.DecodeSentence(Closed("!AIVDM,1,1,,A,L000000000000000000000000000,0").c_str()),
              DecodeResult::MessageRefused)
        << "type 28";
    EXPECT_EQ(layer.Codec().Table().targetCount, 1);
    EXPECT_EQ(layer.Codec().LastTargetIndex(), -1);
}

// Messages of any bit count (real lines): every bit of the payload but the
// fill bits is unpacked and decoded.
TEST(SentenceLayerAisTest, MessagesOfAnyBitCountAreDecodedWhole) {
    struct Case {
        const char* legend;
        const char* text;
        int bitCount;
        int type;
        int dataBits;  // type 6: after its application identifier
    };
    const Case cases[] = {
        {"type 7, 2 fill bits", "!AIVDM,1,1,,B,7`0Pv1L:Ac8rbgPKHA8`P,2", 124, 7, 0},
        {"type 21, 2 fill bits", "!AIVDM,1,1,,,E>jHCD09b92PVh6WWa4W3h77hHR02u0p>oC0P1088;Rf006H2,2",
         292, 21, 0},
        {"type 6 of 102 bits", "!AIVDM,1,1,,A,601uEP19bi7P04810,0", 102, 6, 14},
        {"type 1, 5 fill bits", "!AIVDM,1,1,,A,13aIkM@P00PJ@qPNL=e@0?wJ28JO,5", 163, 1, 0},
        {"type 1, 1 fill bit", "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,1", 167, 1, 0},
    };
    for (const Case& c : cases) {
        SentenceLayer layer;
        ASSERT_EQ(layer.DecodeSentence(Closed(c.text).c_str()), DecodeResult::MessageDecoded)
            << c.legend;
        EXPECT_EQ(layer.payloadBits.bitCount, c.bitCount) << c.legend;
        EXPECT_EQ(layer.message.Type(), c.type) << c.legend;
        if (c.type == 6) {
            EXPECT_EQ(+layer.message.As<AisBinaryAddressed>().dataBits, c.dataBits) << c.legend;
        }
    }
}

// Receivers join sentences into messages longer than the 168 characters the
// air interface carries. A position report keeps its fields; a binary
// message whose data would pass its record's area is refused, not cut.
TEST(SentenceLayerAisTest, MessagesLongerThanTheAirCarriesAreReadAsFarAsTheirLayout) {
    const std::string report = "13u?etPv2;0n:dDPwUM1U1Cb069D";
    const std::string filler(64, 'w');
    // Four sentences of 64 + 64 + 64 + 18 characters: 1,260 bits.
    const auto join = [&](SentenceLayer& layer, const std::string& start) {
        const std::string parts[] = {start + filler.substr(start.size()), filler, filler,
                                     filler.substr(0, 18)};
        DecodeResult result = DecodeResult::Refused;
        for (int number = 1; number <= 4; ++number) {
            const std::string line =
                Closed("!AIVDM,4," + std::to_string(number) + ",7,A," + parts[number - 1] + ",0");
            result = layer.DecodeSentence(line.c_str(), kMaxLibraryLine);
            if (number < 4) {
                EXPECT_EQ(result, DecodeResult::ReadNoMessage) << start << " sentence " << number;
            }
        }
        EXPECT_EQ(layer.payloadBits.bitCount, 210 * 6) << start;
        return result;
    };

    SentenceLayer joined;
    ASSERT_EQ(join(joined, report), DecodeResult::MessageDecoded);
    SentenceLayer single;
    ASSERT_EQ(single.DecodeSentence(Closed("!AIVDM,1,1,,A," + report + ",0").c_str()),
              DecodeResult::MessageDecoded);
    const AisPositionReport& expected = single.message.As<AisPositionReport>();
    const AisPositionReport& got = joined.message.As<AisPositionReport>();
    EXPECT_EQ(+got.mmsi, +expected.mmsi);
    EXPECT_EQ(+got.lat, +expected.lat);
    EXPECT_EQ(+got.lon, +expected.lon);
    EXPECT_EQ(+got.sog, +expected.sog);

    SentenceLayer binary;
    EXPECT_EQ(join(binary, "8"), DecodeResult::MessageRefused);
}

TEST_F(SentenceLayerTest, BadCharactersAreRefusedAfterAssembly) {
    EXPECT_EQ(Decode(Closed("!AIVDM,1,1,,A,13u?etPv2;0n:XdDPwUM1U1Cb069D,0")),
              DecodeResult::PayloadRefused);
}

// Fill bits complete a character: 6 would be a whole character of padding.
TEST_F(SentenceLayerTest, SixFillBitsAreRefusedAfterAssembly) {
    EXPECT_EQ(Decode(Closed("!AIVDM,1,1,,2,601uEP19bi7P04810,6")), DecodeResult::PayloadRefused);
    EXPECT_EQ(Decode(Closed("!AIVDM,1,1,,2,601uEP19bi7P04810,5")), DecodeResult::MessageDecoded);
}

TEST_F(SentenceLayerTest, EncapsulationSentencesOtherThanVdmAndVdoAreStoredButGiveNoMessage) {
    const DecodeResult result = Decode(Closed("!AIABM,1,1,0,244123456,2,12,1P00,0"));
    EXPECT_EQ(result, DecodeResult::ReadNoMessage);
    EXPECT_EQ(+layer.store.ais.mmsi, 244123456) << "ABM's destination is the stored MMSI";
}

const char* const kSeeds[] = {
    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
    "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,A",
    "$GPGLL,4916.45,N,12311.12,W,225444,A,A",
    "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1",
    "$GPGBS,015509.00,-0.031,-0.186,0.219,19,0.000,-0.354,6.972",
    "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A",
    "$GPZDA,201530.00,04,07,2002,00,00",
    "$HEHDT,274.07,T",
    "$AIALR,123519.00,001,A,V,AIS: general failure",
    "$AISSD,CALLSGN,SHIP NAME,100,20,10,10,0,AI",
    "$AIVSD,70,5.2,20,DESTINATION,123519.00,15,06,0,0",
    "$AIACA,1,5000.00,N,00400.00,E,4900.00,N,00300.00,E,4,2087,0,2088,0,0,0,M,1,120000.00",
    "$AIACS,1,244123456,123519.00,15,06,2024",
    "$AIABK,244123456,A,1,2,0",
    "$AIACK,042",
    "$AITXT,01,01,02,hello",
    "!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0",
    "!AIVDM,2,1,3,B,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0",
    "!AIVDM,2,2,3,B,88888888880,2",
    "!AIABM,1,1,0,244123456,2,12,1P00,0",
    "$PQXN,C,DBG,700,1,,,,,,",
    "$PTST,,,,,00016",
    "$PMOB,00A1FF,12,0C,FE,00112233445566EEFF",
    "$PBDY,000000007,first text,second,1,0",
    "$PBTH,000,001,255,010,100,200,bluetooth name",
    "$PFRQ,161975000,10,162025000,0",
    "$PMID,000012345,",
    "$PTPS,-4444,some text",
    "$AIGPQ,RMC",
};

// Damages a seed line: changed, inserted and removed characters (delimiters
// and bytes with the high bit among them), sometimes far beyond any buffer.
std::string Mutate(std::mt19937& random, std::string text) {
    static const char kInteresting[] = ",,,***$!PQ 0-9AaZz.\xff\x80";
    std::uniform_int_distribution<int> operation(0, 5);
    const int edits = std::uniform_int_distribution<int>(1, 6)(random);
    for (int e = 0; e < edits && !text.empty(); ++e) {
        const std::size_t at =
            std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(random);
        const char interesting = kInteresting[random() % (sizeof kInteresting - 1)];
        const char any = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(random));
        switch (operation(random)) {
            case 0:
                text[at] = interesting;
                break;
            case 1:
                text[at] = any;
                break;
            case 2:
                text.insert(at, 1, interesting);
                break;
            case 3:
                text.erase(at, 1);
                break;
            case 4:
                text.insert(at, std::string(random() % 120, random() % 2 == 0 ? ',' : '9'));
                break;
            default:
                text.resize(at + 1);
                break;
        }
    }
    return text;
}

TEST(SentenceLayerHostileTest, DamagedLinesNeverBreakDecodingOrLaterEncoding) {
    std::mt19937 random(20261215);
    SentenceLayer layer;
    int read = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string seed = kSeeds[random() % std::size(kSeeds)];
        const std::string damaged = Mutate(random, seed);
        // Most lines get a matching check sum so that they reach the parsers.
        const std::string line = random() % 8 == 0 ? damaged + "*00\r\n" : Closed(damaged);
        const DecodeResult result = layer.DecodeSentence(line.c_str());
        ASSERT_LT(strnlen(layer.receivedLine, sizeof layer.receivedLine),
                  sizeof layer.receivedLine);
        if (result != DecodeResult::Refused) {
            ++read;
            ASSERT_LE(line.size(), kMaxReceivedLine) << line;
            ASSERT_EQ(layer.received.group, ClassifyFormatter(layer.received)) << line;
        }
        for (const FormatterRow& row : FormatterTable()) {
            if (row.compose == nullptr) {
                continue;
            }
            char text[100];
            const char* talker = row.group == GroupProprietary ? "P" : "AI";
            if (layer.EncodeSentence(text, sizeof text, row.key, talker)) {
                ASSERT_TRUE(HasLineEnd(text)) << row.key << " after " << line;
                ASSERT_TRUE(VerifyChecksum(text)) << row.key << " after " << line;
            }
        }
    }
    EXPECT_GT(read, 1000) << "enough damaged lines still reach the stores";
}

}  // namespace
}  // namespace tideload
