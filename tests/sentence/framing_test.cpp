#include "sentence/framing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "support/sentence_text.h"

namespace tideload {
namespace {

using test::Closed;

struct ChecksumCase {
    const char* legend;
    const char* line;
    bool accepted;
};

const ChecksumCase kChecksumCases[] = {
    {"all-empty ZDA", "$GPZDA,,,,,,*48\r\n", true},
    {"digits swapped", "$GPZDA,,,,,,*84\r\n", false},
    {"letter in second position, upper case", "$GPGGA,1*4B\r\n", true},
    {"letter in second position, lower case", "$GPGGA,1*4b\r\n", true},
    {"letter in first position, upper case", "$GPTXT,\xA0*C3\r\n", true},
    {"letter in first position, lower case", "$GPTXT,\xA0*c3\r\n", true},
    // Each of these pairs once passed as 0x48 by the digit arithmetic alone.
    {"a letter beyond F in the first place", "$GPZDA,,,,,,*K8\r\n", false},
    {"punctuation in the first place", "$GPZDA,,,,,,*$8\r\n", false},
    {"a letter beyond F in the second place", "$GPZDA,,,,,,*3O\r\n", false},
    {"no check sum", "$GPZDA,,,,,,\r\n", false},
    {"star without digits", "$GPZDA,,,,,,*\r\n", false},
    {"one digit only", "$GPZDA,,,,,,*4\r\n", false},
    {"wrong sum", "$GPZDA,,,,,,*49\r\n", false},
    {"without line end, digits last", "$GPZDA,,,,,,*48", true},
    {"start character only", "$", false},
    {"empty", "", false},
    {"encapsulation start", "!AIVDM,1*4A\r\n", true},
    // Summed eight characters at a time: long lines, "*" in any place of a word.
    {"two-sentence VDM",
     "!AIVDM,2,1,4,B,55MwW7P00001L@?;GS0<51B08Thj0TdpE800000P0hD556IE07RlSm6P0000,0*0B\r\n", true},
    {"two-sentence VDM, one payload character changed",
     "!AIVDM,2,1,4,B,55MwW7P00001L@?;GS0<51B08Thj0TdpE800000P0hD556IE07RlSm6P0001,0*0B\r\n", false},
    {"one-sentence VDM", "!AIVDM,1,1,,A,13HOI:0P0000VOHLCnHQKwvL05Ip,0*23\r\n", true},
    {"one-sentence VDM, sum of the line one shorter",
     "!AIVDM,1,1,,A,13HOI:0P0000VOHLCnHQKwvL05I,0*23\r\n", false},
    {"star in the second place is summed", "$*AB,*05\r\n", true},
    {"the first of two stars ends the sum", "$GPZDA,1*55*00\r\n", true},
    {"a star the sum must not pass", "$GPZDA,1*00*55\r\n", false},
    {"star as the ninth character after the start, sum of whole words",
     "$GPZDA,12345678901234*61\r\n", true},
};

class VerifyChecksumTest : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(VerifyChecksumTest, AcceptsOnlyMatchingHexadecimalSums) {
    EXPECT_EQ(VerifyChecksum(GetParam().line), GetParam().accepted) << GetParam().legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, VerifyChecksumTest, ::testing::ValuesIn(kChecksumCases));

TEST(HasLineEndTest, DemandsCarriageReturnThenLineFeed) {
    EXPECT_TRUE(HasLineEnd("$GPZDA,,,,,,*48\r\n"));
    EXPECT_FALSE(HasLineEnd("$GPZDA,,,,,,*48\n"));
    EXPECT_FALSE(HasLineEnd("$GPZDA,,,,,,*48\r"));
    EXPECT_FALSE(HasLineEnd("$GPZDA,,,,,,*48\n\r"));
    EXPECT_FALSE(HasLineEnd("\n"));
    EXPECT_FALSE(HasLineEnd(""));
}

TEST(FillEmptyFieldsTest, PutsOneSpaceIntoEveryEmptyField) {
    char line[kReceiveBufferSize] = "$GPZDA,,,,,,*48\r\n";
    ASSERT_TRUE(FillEmptyFields(line, sizeof line));
    EXPECT_STREQ(line, "$GPZDA, , , , , , *48\r\n");
}

TEST(FillEmptyFieldsTest, LeavesFieldsWithContentAlone) {
    char line[kReceiveBufferSize] = "$GPGLL,1,,2,*00\r\n";
    ASSERT_TRUE(FillEmptyFields(line, sizeof line));
    EXPECT_STREQ(line, "$GPGLL,1, ,2, *00\r\n");
}

// An 82-character line whose last emptyFields fields are empty.
std::string LineOf82WithEmptyFields(int emptyFields) {
    const std::string head = "$GPAAA,";
    const std::size_t filler = 82 - head.size() - static_cast<std::size_t>(emptyFields) - 5;
    std::string line =
        head + std::string(filler, 'X') + std::string(static_cast<std::size_t>(emptyFields), ',');
    line = Closed(line);
    EXPECT_EQ(line.size(), 82U);
    return line;
}

TEST(FillEmptyFieldsTest, SixteenEmptyFieldsInAFullLineStillFit) {
    char line[kReceiveBufferSize]{};
    std::strcpy(line, LineOf82WithEmptyFields(16).c_str());
    ASSERT_TRUE(FillEmptyFields(line, sizeof line));
    EXPECT_EQ(std::strlen(line), 98U);
}

TEST(FillEmptyFieldsTest, SeventeenEmptyFieldsInAFullLineAreRefusedUnchanged) {
    char line[kReceiveBufferSize]{};
    const std::string original = LineOf82WithEmptyFields(17);
    std::strcpy(line, original.c_str());
    EXPECT_FALSE(FillEmptyFields(line, sizeof line));
    EXPECT_EQ(std::string(line), original);
}

TEST(FillEmptyFieldsTest, HostileLinesNeverOverrunTheBuffer) {
    // Far longer than the work buffer, with and without empty fields.
    const std::string commas(400, ',');
    const std::string letters(400, 'A');
    for (const std::string& text : {commas, letters, "$GP" + commas + "*00\r\n"}) {
        std::string copy = text;
        EXPECT_FALSE(FillEmptyFields(copy.data(), copy.size() + 1)) << text.size();
    }
}

TEST(FillEmptyFieldsTest, RefusesAResultThatDoesNotFitTheCallersBuffer) {
    char line[12] = "$GPAAA,,*00";
    EXPECT_FALSE(FillEmptyFields(line, sizeof line));
    EXPECT_STREQ(line, "$GPAAA,,*00");
}

struct HeaderCase {
    const char* legend;
    const char* line;
    char start;
    const char* talker;
    const char* formatter;
    char subtype;
    const char* parserSees;
};

const HeaderCase kHeaderCases[] = {
    {"plain sentence", "$GPGGA,1*4B\r\n", '$', "GP", "GGA", 0, "$GPGGA,1*4B\r\n"},
    {"encapsulation", "!AIVDM,1*4A\r\n", '!', "AI", "VDM", 0, "!AIVDM,1*4A\r\n"},
    {"maker's long form", "$PQXN,A,DBG,104,5, , , , , , *17\r\n", '$', "P", "DBG", 'A',
     "$PDBG,104,5, , , , , , *17\r\n"},
    {"maker's short form", "$PDBG,103,5, ,0, ,0, ,0*26\r\n", '$', "P", "DBG", 0,
     "$PDBG,103,5, ,0, ,0, ,0*26\r\n"},
    {"another maker", "$PXYZ,1,2*08\r\n", '$', "P", "XYZ", 0, "$PXYZ,1,2*08\r\n"},
    {"query", "$AIGPQ,RMC*3E\r\n", '$', "AI", "Q", 0, "$AIGPQ,RMC*3E\r\n"},
};

class ReadHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ReadHeaderTest, SplitsTheAddressField) {
    const HeaderCase& c = GetParam();
    char line[kReceiveBufferSize]{};
    std::strcpy(line, c.line);
    SentenceRecord record{};
    std::memset(&record, 0x5A, sizeof record);
    const char* parserLine = ReadHeader(line, record);
    EXPECT_EQ(record.start, c.start) << c.legend;
    EXPECT_STREQ(record.talker, c.talker) << c.legend;
    EXPECT_STREQ(record.formatter, c.formatter) << c.legend;
    EXPECT_EQ(record.formatter[3], '\0') << c.legend;
    EXPECT_EQ(record.subtype, c.subtype) << c.legend;
    EXPECT_STREQ(parserLine, c.parserSees) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadHeaderTest, ::testing::ValuesIn(kHeaderCases));

TEST(HasFieldCountTest, CountsCommasExactly) {
    EXPECT_TRUE(HasFieldCount("$PTPS,1,a*00\r\n", 2));
    EXPECT_FALSE(HasFieldCount("$PTPS,1,a*00\r\n", 1));
    EXPECT_FALSE(HasFieldCount("$PTPS,1,a*00\r\n", 3));
    EXPECT_TRUE(HasFieldCount("$PABC*00\r\n", 0));
}

// Commas are counted and found eight characters at a time: lines of every
// length up to a full one, with commas in every place of a word.
TEST(FieldCountTest, CountsEveryCommaOfLongLines) {
    std::string line = "$GPAAA";
    for (int field = 0; line.size() < kMaxFilledLine; ++field) {
        line += "," + std::string(static_cast<std::size_t>(field % 4), 'x');
        EXPECT_EQ(FieldCount(line.c_str()), field + 1) << line;
    }
}

TEST(FillEmptyFieldsTest, FillsEmptyFieldsInEveryPlaceOfALongLine) {
    const std::string given = "$GPAAA,a,,bb,,ccc,,,dddd,,eeeee,,ffffff,,,ggggggg,,,,*00\r\n";
    const std::string filled =
        "$GPAAA,a, ,bb, ,ccc, , ,dddd, ,eeeee, ,ffffff, , ,ggggggg, , , , *00\r\n";
    char line[kReceiveBufferSize]{};
    std::strcpy(line, given.c_str());
    ASSERT_TRUE(FillEmptyFields(line, sizeof line));
    EXPECT_EQ(line, filled);
}

TEST(DropTextAfterChecksumTest, AnswersTheLengthOfTheLineLeft) {
    char line[kReceiveBufferSize] = "!AIVDM,1,1,,A,13HOI:0P,0*4A,b003660465\r\n";
    EXPECT_EQ(DropTextAfterChecksum(line, std::strlen(line)),
              std::strlen("!AIVDM,1,1,,A,13HOI:0P,0*4A\r\n"));
    EXPECT_STREQ(line, "!AIVDM,1,1,,A,13HOI:0P,0*4A\r\n");
    EXPECT_EQ(DropTextAfterChecksum(line, std::strlen(line)), std::strlen(line))
        << "nothing after the sum";
    char unsummed[] = "$GPAAA,1\r\n";
    EXPECT_EQ(DropTextAfterChecksum(unsummed, std::strlen(unsummed)), std::strlen(unsummed));
}

TEST(NextFieldTest, ReadsFilledFieldsAndTheLastOneOnlyWithStar) {
    char line[kReceiveBufferSize] = "$GPAAA,a,,b*00\r\n";
    ASSERT_TRUE(FillEmptyFields(line, sizeof line));
    EXPECT_STREQ(NextField(line, ","), "$GPAAA");
    EXPECT_STREQ(NextField(nullptr, ","), "a");
    EXPECT_STREQ(NextField(nullptr, ","), " ");
    EXPECT_STREQ(NextField(nullptr, "*"), "b");

    char again[kReceiveBufferSize] = "$GPAAA,a, ,b*00\r\n";
    NextField(again, ",");
    NextField(nullptr, ",");
    NextField(nullptr, ",");
    EXPECT_EQ(NextField(nullptr, ","), nullptr) << "the last field has no comma after it";
    EXPECT_EQ(NextField(nullptr, ","), nullptr) << "the saved position is gone";
}

TEST(NextFieldTest, FindsTheEndOfLongFields) {
    char line[kReceiveBufferSize] = "!AIVDM,13HOI:0P0000VOHLCnHQKwvL05Ip,0*23\r\n";
    EXPECT_STREQ(NextField(line, ","), "!AIVDM");
    EXPECT_STREQ(NextField(nullptr, ","), "13HOI:0P0000VOHLCnHQKwvL05Ip");
    EXPECT_STREQ(NextField(nullptr, "*"), "0");

    char unended[] = "$GPAAA,a long field without a comma";
    NextField(unended, ",");
    EXPECT_EQ(NextField(nullptr, ","), nullptr);
    EXPECT_EQ(NextField(nullptr, ","), nullptr) << "the saved position is gone";
}

TEST(NextFieldTest, SkipsLeadingSpacesOnlyBeforeOtherCharacters) {
    char line[] = "  x,   ,y z,";
    EXPECT_STREQ(NextField(line, ","), "x");
    EXPECT_STREQ(NextField(nullptr, ","), "   ");
    EXPECT_STREQ(NextField(nullptr, ","), "y z");
}

TEST(NextFieldTest, OnlyTheFirstDelimiterCharacterCounts) {
    char line[] = "a*b,c";
    EXPECT_STREQ(NextField(line, ",*"), "a*b");
}

TEST(NextFieldTest, WithoutLineOrDelimiterGivesNothing) {
    char line[] = "a,b";
    EXPECT_EQ(NextField(line, ""), nullptr);
    char done[] = "x";
    EXPECT_EQ(NextField(done, ","), nullptr);
    EXPECT_EQ(NextField(nullptr, ","), nullptr);
}

// SplitFields must give what the walk gives: the field count checked, then
// a TakeField per data field and a TakeLastField for the last.
struct SplitCase {
    const char* legend;
    const char* line;
    int dataFields;
    bool split;
};

const SplitCase kSplitCases[] = {
    {"one-sentence VDM", "!AIVDM,1,1, ,A,13HOI:0P0000VOHLCnHQKwvL05Ip,0*23\r\n", 6, true},
    {"one comma short", "!AIVDM,1,1, ,A,13HOI:0P0000VOHLCnHQKwvL05Ip*23\r\n", 6, false},
    {"one comma over", "!AIVDM,1,1, ,A,B,13HOI:0P,0*23\r\n", 6, false},
    {"a comma after the star", "!AIVDM,1,1, ,A,13HOI:0P,0*23,\r\n", 6, false},
    {"no star after the last comma", "!AIVDM,1,1, ,A,13HOI:0P,0\r\n", 6, false},
    {"a star inside an earlier field", "!AIVDM,1*,1, ,A,13HOI:0P,0*23\r\n", 6, true},
    {"spaces before text and a field of spaces", "$GPAAA,  x,   ,y z*00\r\n", 3, true},
    {"address field only: no comma ends it", "$GPAAA*00\r\n", 0, false},
    {"commas only", "$GPAAA,,*00\r\n", 2, true},
};

TEST(SplitFieldsTest, GivesWhatTheWalkGives) {
    for (const SplitCase& c : kSplitCases) {
        char walked[kReceiveBufferSize] = {};
        char split[kReceiveBufferSize] = {};
        std::strncpy(walked, c.line, sizeof walked - 1);
        std::strncpy(split, c.line, sizeof split - 1);

        std::vector<std::string> walkFields;
        bool walkOk = HasFieldCount(walked, c.dataFields);
        const char* address = walkOk ? NextField(walked, ",") : nullptr;
        walkOk = address != nullptr;
        if (walkOk) {
            walkFields.emplace_back(address);
            for (int k = 1; k <= c.dataFields && walkOk; ++k) {
                const char* field = NextField(nullptr, k == c.dataFields ? "*" : ",");
                walkOk = field != nullptr;
                walkFields.emplace_back(field != nullptr ? field : "");
            }
        }

        std::vector<SplitField> fields(static_cast<std::size_t>(c.dataFields) + 1);
        const bool splitOk = SplitFields(std::span<char>(split, std::strlen(split)), fields);
        EXPECT_EQ(splitOk, c.split) << c.legend;
        EXPECT_EQ(walkOk, c.split) << c.legend << " (the walk)";
        if (!splitOk || !walkOk) {
            continue;
        }
        for (std::size_t k = 0; k < fields.size(); ++k) {
            EXPECT_EQ(fields[k].text, walkFields[k]) << c.legend << ", field " << k;
            EXPECT_EQ(fields[k].length, walkFields[k].size()) << c.legend << ", field " << k;
        }
    }
}

TEST(AppendChecksumTest, ClosesWithUpperCaseDigitsAndLineEnd) {
    char text[100] = "$PQXN,C,DBG,700,1,,,,,,";
    ASSERT_TRUE(AppendChecksum(text, sizeof text));
    EXPECT_STREQ(text, "$PQXN,C,DBG,700,1,,,,,,*13\r\n");

    char letters[100] = "$GPGGA,1";
    ASSERT_TRUE(AppendChecksum(letters, sizeof letters));
    EXPECT_STREQ(letters, "$GPGGA,1*4B\r\n");
}

TEST(AppendChecksumTest, FailsWhenTheClosingDoesNotFit) {
    // "$GPGGA,1" + "*4B\r\n" + NUL needs 14 bytes.
    char exact[14] = "$GPGGA,1";
    EXPECT_TRUE(AppendChecksum(exact, sizeof exact));

    char tight[13] = "$GPGGA,1";
    EXPECT_FALSE(AppendChecksum(tight, sizeof tight));
    EXPECT_STREQ(tight, "$GPGGA,1");
}

TEST(AppendChecksumTest, FailsWithoutNulInsideTheBuffer) {
    char text[8];
    std::memset(text, 'A', sizeof text);
    EXPECT_FALSE(AppendChecksum(text, sizeof text));
}

}  // namespace
}  // namespace tideload
