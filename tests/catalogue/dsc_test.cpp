#include "catalogue/dsc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "sentence_lines.h"

namespace tideload {
namespace {

using test::Accepts;

struct AcceptCase {
    const char* legend;
    std::string text;
    bool accepted;
};

class DscAcceptance : public ::testing::TestWithParam<AcceptCase> {};

// Read as logs are, with lines of up to kMaxLibraryLine characters: a
// radio's 82 do not reach the limits of the body.
TEST_P(DscAcceptance, AcceptsOrRefuses) {
    auto layer = std::make_unique<SentenceLayer>();
    const std::string line = test::Framed(GetParam().text);
    EXPECT_EQ(layer->DecodeSentence(line.c_str(), kMaxLibraryLine) != DecodeResult::Refused,
              GetParam().accepted)
        << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, DscAcceptance,
    ::testing::Values(
        AcceptCase{"dsc distress alert", "CDDSC,12,3380400790,,06,00,1423108312,2019,,,S,E", true},
        AcceptCase{"dsc without its expansion indicator, as older radios send it",
                   "CDDSC,20,2111234560,00,21,26,901016,,,,R", true},
        AcceptCase{"dsc every field empty", "CDDSC,,,,,,,,,,,", true},
        AcceptCase{"dsc 9 fields", "CDDSC,20,2111234560,00,21,26,901016,,,", false},
        AcceptCase{"dsc 12 fields", "CDDSC,12,3380400790,,06,00,1423108312,2019,,,S,E,", false},
        AcceptCase{"dsc format specifier of three digits",
                   "CDDSC,112,3380400790,,06,00,1423108312,2019,,,S,E", false},
        AcceptCase{"dsc category 100", "CDDSC,16,0000000000,100,09,26,,,,,S,", false},
        AcceptCase{"dsc negative telecommand", "CDDSC,16,0000000000,08,-1,26,,,,,S,", false},
        AcceptCase{"dsc address of eleven digits", "CDDSC,20,21112345600,00,21,26,901016,,,,R,",
                   false},
        AcceptCase{"dsc telephone number of sixteen digits",
                   "CDDSC,20,2111234560,00,18,26,901016,0049431123456789,,,R,", true},
        AcceptCase{"dsc telephone number of seventeen digits",
                   "CDDSC,20,2111234560,00,18,26,901016,00494311234567890,,,R,", false},
        AcceptCase{"dsc distress MMSI of eleven digits",
                   "CDDSC,16,0000000000,12,12,26,,,33804007900,06,S,", false},
        AcceptCase{"dse one data set", "CDDSE,1,1,A,3380400790,00,46504437", true},
        AcceptCase{"dse four data sets",
                   "CDDSE,1,1,A,3380400790,00,46504437,01,021506003000000000,02,1234,03,5678",
                   true},
        AcceptCase{"dse five data sets",
                   "CDDSE,1,1,A,3380400790,00,46504437,01,0215,02,1234,03,5678,06,0012", false},
        AcceptCase{"dse without a data set", "CDDSE,1,1,A,3380400790", false},
        AcceptCase{"dse a code without its data", "CDDSE,1,1,A,3380400790,00,46504437,01", false},
        AcceptCase{"dse empty data set", "CDDSE,1,1,Q,3380400790,,", true},
        AcceptCase{"dse sentence number 0", "CDDSE,1,0,A,3380400790,00,46504437", false},
        AcceptCase{"dse ten sentences", "CDDSE,10,1,A,3380400790,00,46504437", false},
        AcceptCase{"dse code 100", "CDDSE,1,1,A,3380400790,100,46504437", false},
        AcceptCase{"dse data of 59 characters in all",
                   "CDDSE,1,1,A,3380400790,00," + std::string(59, '1'), true},
        AcceptCase{
            "dse data of 60 characters in all, more than the body holds",
            "CDDSE,1,1,A,3380400790,00," + std::string(30, '1') + ",01," + std::string(30, '2'),
            false}),
    [](const ::testing::TestParamInfo<AcceptCase>& test) {
        std::string name = test.param.legend;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

class DscParse : public ::testing::Test {
  protected:
    std::unique_ptr<SentenceLayer> layer = std::make_unique<SentenceLayer>();
    const SentenceBody& body() const { return layer->received.body; }
};

TEST_F(DscParse, DistressAlertFields) {
    ASSERT_TRUE(Accepts(*layer, "CDDSC,12,3380400790,,06,00,1423108312,2019,,,S,E"));
    const DscBody& dsc = body().dsc;
    EXPECT_EQ(+dsc.formatSpecifier, 12);
    EXPECT_STREQ(dsc.address, "3380400790");
    EXPECT_EQ(+dsc.category, kDscCodeNotAvailable);
    EXPECT_EQ(+dsc.firstTelecommand, 6) << "nature of distress: disabled and adrift";
    EXPECT_EQ(+dsc.secondTelecommand, 0);
    EXPECT_STREQ(dsc.positionOrChannel, "1423108312");
    EXPECT_STREQ(dsc.timeOrTelephone, "2019");
    EXPECT_STREQ(dsc.distressMmsi, "");
    EXPECT_EQ(+dsc.natureOfDistress, kDscCodeNotAvailable);
    EXPECT_EQ(+dsc.acknowledgement, 'S');
    EXPECT_EQ(+dsc.expansion, 'E');
    EXPECT_EQ(+layer->received.group, GroupDsc);
}

TEST_F(DscParse, DistressRelayNamesTheShipInDistress) {
    ASSERT_TRUE(Accepts(*layer, "CDDSC,16,0000000000,12,12,26,1423108312,2019,3380400790,06,S,"));
    const DscBody& dsc = body().dsc;
    EXPECT_EQ(+dsc.formatSpecifier, 16) << "all ships";
    EXPECT_EQ(+dsc.category, 12);
    EXPECT_STREQ(dsc.distressMmsi, "3380400790");
    EXPECT_EQ(+dsc.natureOfDistress, 6);
    EXPECT_EQ(+dsc.expansion, ' ') << "no expansion follows";
}

TEST_F(DscParse, EmptyFieldsAndTheOlderFormReadAsNotAvailable) {
    ASSERT_TRUE(Accepts(*layer, "CDDSC,20,2111234560,00,21,26,901016,,,,R"));
    const DscBody& dsc = body().dsc;
    EXPECT_EQ(+dsc.formatSpecifier, 20);
    EXPECT_STREQ(dsc.positionOrChannel, "901016");
    EXPECT_STREQ(dsc.timeOrTelephone, "");
    EXPECT_STREQ(dsc.distressMmsi, "");
    EXPECT_EQ(+dsc.natureOfDistress, kDscCodeNotAvailable);
    EXPECT_EQ(+dsc.acknowledgement, 'R');
    EXPECT_EQ(+dsc.expansion, ' ') << "the field the older form leaves out";
}

TEST_F(DscParse, ExpansionDataSetsInTurn) {
    ASSERT_TRUE(Accepts(*layer, "CDDSE,1,1,A,3380400790,00,46504437,01,021506003000000000"));
    const DseBody& dse = body().dse;
    EXPECT_EQ(+dse.sentenceCount, 1);
    EXPECT_EQ(+dse.sentenceNumber, 1);
    EXPECT_EQ(+dse.queryReply, 'A');
    EXPECT_STREQ(dse.mmsi, "3380400790");
    ASSERT_EQ(+dse.dataSetCount, 2);
    EXPECT_EQ(+dse.codes[0], 0);
    EXPECT_EQ(+dse.codes[1], 1);
    EXPECT_EQ(+dse.codes[2], kDscCodeNotAvailable) << "past the count";
    EXPECT_EQ(+dse.dataLengths[0], 8);
    EXPECT_EQ(+dse.dataLengths[1], 18);
    EXPECT_EQ(+dse.dataLengths[2], 0);
    EXPECT_STREQ(dse.data, "46504437021506003000000000");
    EXPECT_EQ(+layer->received.group, GroupDsc);
}

TEST_F(DscParse, EmptyExpansionFields) {
    ASSERT_TRUE(Accepts(*layer, "CDDSE,,,,,,"));
    const DseBody& dse = body().dse;
    EXPECT_EQ(+dse.sentenceCount, -128);
    EXPECT_EQ(+dse.sentenceNumber, -128);
    EXPECT_EQ(+dse.queryReply, ' ');
    EXPECT_STREQ(dse.mmsi, "");
    ASSERT_EQ(+dse.dataSetCount, 1);
    EXPECT_EQ(+dse.codes[0], kDscCodeNotAvailable);
    EXPECT_EQ(+dse.dataLengths[0], 0);
    EXPECT_STREQ(dse.data, "");
}

}  // namespace
}  // namespace tideload
