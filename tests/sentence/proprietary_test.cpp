#include "catalogue/proprietary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "sentence/sentence_layer.h"
#include "support/sentence_text.h"

namespace tideload {
namespace {

using test::Closed;

// Decodes a line in a fresh layer and answers the record.
SentenceRecord Decoded(const std::string& line, DecodeResult expected = DecodeResult::Read) {
    SentenceLayer layer;
    EXPECT_EQ(layer.DecodeSentence(line.c_str()), expected) << line;
    return layer.received;
}

std::string Composed(const SentenceRecord& record) {
    char text[kReceiveBufferSize]{};
    EXPECT_TRUE(SentenceLayer::ComposeByType(text, sizeof text, record)) << record.formatter;
    return text;
}

struct RoundTripCase {
    const char* legend;
    const char* text;  // without check sum; composing the decoded record gives it back
};

const RoundTripCase kRoundTrips[] = {
    {"MID", "$PMID,000012345,"},
    {"MID full", "$PMID,999999998,000000000"},
    {"BDY", "$PBDY,000000007,first text,second,1,0"},
    {"BDY empty", "$PBDY,,,,,"},
    {"TST engine request", "$PTST,,,,,00016"},
    {"TST full", "$PTST,00042,07,m,Z,65534"},
    {"FRQ", "$PFRQ,161975000,10,162025000,0"},
    {"FRQ empty", "$PFRQ,,,,"},
    {"BTH", "$PBTH,000,001,255,010,100,200,bluetooth name"},
    {"BTH empty", "$PBTH,,,,,,,"},
    {"DBG long form", "$PQXN,C,DBG,700,1,,,,,,"},
    {"DBG short form", "$PDBG,103,5,,0,,0,,0"},
    {"DBG negative", "$PDBG,-05,-2147483647,104,2147483647,000,0,998,-1"},
    {"TPS negative code", "$PTPS,-4444,some text"},
    {"TPS", "$PTPS,007,"},
    {"MOB", "$PMOB,00A1FF,12,0C,FE,00112233445566EEFF"},
    {"MOB no option, no data", "$PMOB,000000,255,FF,,"},
};

class ProprietaryRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ProprietaryRoundTrip, ComposesBackToTheSameTextAndBody) {
    const std::string line = Closed(GetParam().text);
    const SentenceRecord first = Decoded(line);
    const std::string text = Composed(first);
    EXPECT_EQ(text, line) << GetParam().legend;
    const SentenceRecord second = Decoded(text);
    EXPECT_EQ(std::memcmp(&first.body, &second.body, sizeof first.body), 0) << GetParam().legend;
    EXPECT_EQ(second.subtype, first.subtype);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProprietaryRoundTrip, ::testing::ValuesIn(kRoundTrips));

TEST(ProprietaryTest, DeviceInformationRequestReadsWithItsLetter) {
    const SentenceRecord r = Decoded("$PQXN,C,DBG,700,1,,,,,,*13\r\n");
    EXPECT_STREQ(r.talker, "P");
    EXPECT_STREQ(r.formatter, "DBG");
    EXPECT_EQ(r.subtype, 'C');
    EXPECT_EQ(r.group, GroupProprietary);
    EXPECT_EQ(+r.body.dbg.codes[0], 700);
    EXPECT_EQ(+r.body.dbg.values[0], 1);
    for (int i = 1; i < kDbgItemCount; ++i) {
        EXPECT_EQ(+r.body.dbg.codes[i], 999);
        EXPECT_EQ(+r.body.dbg.values[i], INT_MIN);
    }
}

TEST(ProprietaryTest, DbgWithoutLetterIsWrittenShort) {
    SentenceRecord r{};
    std::strcpy(r.talker, "P");
    std::strcpy(r.formatter, "DBG");
    r.body.dbg.codes[0] = 103;
    r.body.dbg.values[0] = 5;
    for (int i = 1; i < kDbgItemCount; ++i) {
        r.body.dbg.codes[i] = 999;
        r.body.dbg.values[i] = 0;
    }
    EXPECT_EQ(Composed(r), Closed("$PDBG,103,5,,0,,0,,0"));
    r.subtype = 'a';
    EXPECT_EQ(Composed(r), Closed("$PDBG,103,5,,0,,0,,0")) << "only A to Z select the long form";
    r.subtype = 'Z';
    EXPECT_EQ(Composed(r), Closed("$PQXN,Z,DBG,103,5,,0,,0,,0"));
}

TEST(ProprietaryTest, TstTextGivesNotAvailableValues) {
    const SentenceRecord r = Decoded(Closed("$PTST,,,,,00016"));
    EXPECT_EQ(+r.body.tst.number, 99999);
    EXPECT_EQ(r.body.tst.twoDigit, 99);
    EXPECT_EQ(r.body.tst.lowerLetter, ' ');
    EXPECT_EQ(r.body.tst.upperLetter, ' ');
    EXPECT_EQ(+r.body.tst.parameter, 16);
}

struct RefusedCase {
    const char* legend;
    const char* text;
};

const RefusedCase kRefused[] = {
    {"TST with four fields", "$PTST,,,,"},
    {"TST with six fields", "$PTST,,,,,,"},
    {"MID with one field", "$PMID,1"},
    {"DBG with seven fields", "$PDBG,1,2,3,4,5,6,7"},
    {"DBG long form with seven fields", "$PQXN,A,DBG,1,2,3,4,5,6,7"},
    {"MOB identifier with a lower-case digit", "$PMOB,00a1FF,1,0C,,"},
    {"MOB code not hexadecimal", "$PMOB,000000,1,0G,,"},
    {"MOB option not hexadecimal", "$PMOB,000000,1,0C,x,"},
    {"unknown maker sentence", "$PXYZ,1,2"},
    {"unknown name in the long form", "$PQXN,A,XYZ,1,2"},
};

class ProprietaryRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(ProprietaryRefused, IsNotRead) {
    Decoded(Closed(GetParam().text), DecodeResult::Refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProprietaryRefused, ::testing::ValuesIn(kRefused));

struct ComposeCase {
    const char* legend;
    const char* received;  // decoded, then fields changed by edit, then composed
    void (*edit)(SentenceRecord&);
    const char* composed;
};

const ComposeCase kComposeCases[] = {
    {"BTH value of 300 empties all six values", "$PBTH,001,002,003,004,005,006,kept",
     [](SentenceRecord& r) { r.body.bth.values[2] = 300; }, "$PBTH,,,,,,,kept"},
    {"BTH negative value counts as out of range", "$PBTH,001,002,003,004,005,006,kept",
     [](SentenceRecord& r) { r.body.bth.values[0] = -1; }, "$PBTH,,,,,,,kept"},
    {"FRQ setting 11 is written empty", "$PFRQ,000000001,1,000000002,2",
     [](SentenceRecord& r) { r.body.frq.secondSetting = 11; }, "$PFRQ,000000001,1,000000002,"},
    {"TPS code 999 is written empty", "$PTPS,1,x", [](SentenceRecord& r) { r.body.tps.code = 999; },
     "$PTPS,,x"},
    {"TPS code 1000 is written empty", "$PTPS,1,x",
     [](SentenceRecord& r) { r.body.tps.code = 1000; }, "$PTPS,,x"},
    {"TPS code -8888", "$PTPS,1,x", [](SentenceRecord& r) { r.body.tps.code = -8888; },
     "$PTPS,-8888,x"},
    {"MID negative number is written empty", "$PMID,1,2",
     [](SentenceRecord& r) { r.body.mid.firstNumber = -1; }, "$PMID,,000000002"},
    {"BDY flag 2 is written empty", "$PBDY,1,a,b,1,1",
     [](SentenceRecord& r) { r.body.bdy.firstFlag = 2; }, "$PBDY,000000001,a,b,,1"},
    {"TST letters outside their ranges", "$PTST,1,2,a,A,3",
     [](SentenceRecord& r) {
         r.body.tst.lowerLetter = 'n';
         r.body.tst.upperLetter = '@';
     },
     "$PTST,00001,02,,,00003"},
    {"MOB data length beyond its room is bounded", "$PMOB,000000,1,0C,,",
     [](SentenceRecord& r) {
         r.body.mob.dataLength = 200;
         std::memset(r.body.mob.data, 0xAB, sizeof r.body.mob.data);
     },
     "$PMOB,000000,1,0C,,ABABABABABABABABABABABABABABABABABABABAB"},
};

class ProprietaryCompose : public ::testing::TestWithParam<ComposeCase> {};

TEST_P(ProprietaryCompose, WritesOutOfRangeValuesEmpty) {
    SentenceRecord r = Decoded(Closed(GetParam().received));
    GetParam().edit(r);
    EXPECT_EQ(Composed(r), Closed(GetParam().composed)) << GetParam().legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProprietaryCompose, ::testing::ValuesIn(kComposeCases));

TEST(ProprietaryTest, EmptyFrqSettingReadsAs128) {
    const SentenceRecord r = Decoded(Closed("$PFRQ,1,,2,"));
    EXPECT_EQ(r.body.frq.firstSetting, 128);
    EXPECT_EQ(r.body.frq.secondSetting, 128);
    EXPECT_EQ(+r.body.frq.firstNumber, 1);
    EXPECT_EQ(+r.body.frq.secondNumber, 2);
}

TEST(ProprietaryTest, MobFieldRules) {
    const SentenceRecord five = Decoded(Closed("$PMOB,00A1F,7,0C,,"));
    EXPECT_EQ(five.body.mob.identifier[0], 0);
    EXPECT_EQ(five.body.mob.identifier[1], 0);
    EXPECT_EQ(five.body.mob.identifier[2], 0);
    EXPECT_EQ(five.body.mob.number, 7);
    EXPECT_EQ(five.body.mob.code, 0x0C);
    EXPECT_EQ(five.body.mob.hasOption, 0);
    EXPECT_EQ(five.body.mob.dataLength, 0);

    EXPECT_EQ(Decoded(Closed("$PMOB,000000,1,0C,,0011223")).body.mob.dataLength, 0) << "odd length";
    EXPECT_EQ(Decoded(Closed("$PMOB,000000,1,0C,,00112233445566778899")).body.mob.dataLength, 0)
        << "20 characters";
    EXPECT_EQ(Decoded(Closed("$PMOB,000000,1,0C,,001122334455667788")).body.mob.dataLength, 9);
    EXPECT_EQ(Decoded(Closed("$PMOB,000000,1,0C,,00zz")).body.mob.dataLength, 0)
        << "a pair that does not read drops the data, not the sentence";

    const SentenceRecord empty = Decoded(Closed("$PMOB,,,,,"));
    EXPECT_EQ(empty.body.mob.number, 255);
    EXPECT_EQ(empty.body.mob.code, 255);

    const SentenceRecord longCodes = Decoded(Closed("$PMOB,000000,1,ABC,DEF1,"));
    EXPECT_EQ(longCodes.body.mob.code, 255)
        << "a code of more than two characters is not available";
    EXPECT_EQ(longCodes.body.mob.hasOption, 0);

    const SentenceRecord option = Decoded(Closed("$PMOB,000000,1,C,F,"));
    EXPECT_EQ(option.body.mob.code, 0x0C);
    EXPECT_EQ(option.body.mob.option, 0x0F);
    EXPECT_EQ(option.body.mob.hasOption, 1);
}

TEST(ProprietaryTest, LongTextsAreCutToTheirRoom) {
    const std::string twentyFive(25, 'x');
    const SentenceRecord bdy = Decoded(Closed("$PBDY,1," + twentyFive + "," + twentyFive + ",1,1"));
    EXPECT_EQ(std::string(bdy.body.bdy.firstText), std::string(20, 'x'));
    EXPECT_EQ(std::string(bdy.body.bdy.secondText), std::string(20, 'x'));
    EXPECT_EQ(bdy.body.bdy.firstFlag, 1) << "the flag after the text is intact";

    const SentenceRecord tps = Decoded(Closed("$PTPS,1," + std::string(40, 'y')));
    EXPECT_EQ(std::string(tps.body.tps.text), std::string(24, 'y'));
}

TEST(ProprietaryTest, ComposersRefuseABufferTooSmall) {
    const SentenceRecord r = Decoded(Closed("$PBTH,001,002,003,004,005,006,some text"));
    char small[20];
    EXPECT_FALSE(ComposeBth(small, sizeof small, r));
    EXPECT_FALSE(SentenceLayer::ComposeByType(small, sizeof small, r));
}

}  // namespace
}  // namespace tideload
