#include "tidesim/sentence_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tideload::sim {
namespace {

TEST(SentenceTextTest, ClosesASentenceWithItsCheckSumAndLineEnd) {
    char out[64];
    const std::size_t length = CloseSentence("$PQXN,C,DBG,700,1,,,,,,", out, sizeof out);
    EXPECT_EQ(std::string(out, length), "$PQXN,C,DBG,700,1,,,,,,*13\r\n");
    EXPECT_EQ(CloseSentence("$PTPS,040,000012AB", out, sizeof out), 23u);
    EXPECT_EQ(std::string(out, 23), "$PTPS,040,000012AB*33\r\n");
}

TEST(SentenceTextTest, RefusesToCloseIntoATooSmallBuffer) {
    char out[28];
    EXPECT_EQ(CloseSentence("$PQXN,C,DBG,700,1,,,,,,", out, sizeof out - 1), 0u);
    EXPECT_EQ(CloseSentence("$PQXN,C,DBG,700,1,,,,,,", out, sizeof out), 28u);
}

TEST(SentenceTextTest, ChecksTheCheckSumOfReceivedLines) {
    struct Case {
        const char* legend;
        const char* line;
        bool valid;
    };
    const Case cases[] = {
        {"correct", "$PTPS,040,000012AB*33", true},
        {"lower-case digits", "$PQXN,C,DBG,90,0,,,,,,*2c", true},
        {"encapsulation start", "!AIVDO,1,1,,A,139>JhEP00PeWqhN`rc00?vR0000,0*49", true},
        {"wrong sum", "$PTPS,040,000012AB*34", false},
        {"no check sum", "$PTPS,040,000012AB", false},
        {"one digit", "$PTPS,040,000012AB*3", false},
        {"not hexadecimal", "$PTPS,040,000012AB*3G", false},
        {"star inside", "$PTPS,0*0,000012AB*33", false},
        {"no start character", "PTPS,040,000012AB*33", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChecksumValid(c.line), c.valid) << c.legend;
    }
}

TEST(SentenceTextTest, SplitsFieldsWithEmptyOnesAndWithoutTheCheckSum) {
    const SentenceFields fields = SplitSentence("$PQXN,C,DBG,104,-8889,,,,,,*0C");
    ASSERT_EQ(fields.count, 11u);
    EXPECT_EQ(fields.field[0], "PQXN");
    EXPECT_EQ(fields.field[2], "DBG");
    EXPECT_EQ(fields.field[4], "-8889");
    EXPECT_EQ(fields.field[10], "");
}

TEST(SentenceTextTest, GivesNoFieldsForALineWithTooMany) {
    EXPECT_EQ(SplitSentence("$A,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15*00").count, 16u);
    EXPECT_EQ(SplitSentence("$A,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16*00").count, 0u);
}

TEST(SentenceTextTest, ReadsWholeDecimalNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        {"104", true, 104}, {"-8889", true, -8889}, {"040", true, 40}, {"", false, 0},
        {"+5", false, 0},   {"5x", false, 0},       {" 5", false, 0},  {"99999999999", false, 0},
    };
    for (const Case& c : cases) {
        std::int32_t value = 0;
        EXPECT_EQ(ParseDecimal(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace
}  // namespace tideload::sim
