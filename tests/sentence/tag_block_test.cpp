#include "sentence/tag_block.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tideload {
namespace {

constexpr std::string_view kVdm = "!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03";

struct ReadCase {
    const char* legend;
    std::string_view line;
    std::uint8_t present;
    const char* source;
    const char* destination;
    std::int64_t timeMilliseconds;
    bool timeSentInMilliseconds;
    TagGroup group;
    std::uint32_t lineCount;
    std::uint8_t otherTags;
    std::string_view sentence;  // what follows the block
};

const ReadCase kReadCases[] = {
    {"good: source and time in seconds",
     "\\s:station1,c:1700000000*71\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagSource | kTagTime,
     "station1",
     "",
     1'700'000'000'000,
     false,
     {},
     0,
     0,
     kVdm},
    {"check sum digits in lower case",
     "\\s:abc,n:7*66\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagSource | kTagLineCount,
     "abc",
     "",
     0,
     false,
     {},
     7,
     0,
     kVdm},
    {"time in milliseconds, 13 digits",
     "\\c:1700000000123*6F\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagTime,
     "",
     "",
     1'700'000'000'123,
     true,
     {},
     0,
     0,
     kVdm},
    {"time of fewer than 10 digits is seconds",
     "\\c:0000000001*58\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagTime,
     "",
     "",
     1000,
     false,
     {},
     0,
     0,
     kVdm},
    {"time of one digit",
     "\\c:0*69\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagTime,
     "",
     "",
     0,
     false,
     {},
     0,
     0,
     kVdm},
    {"group: sentence, total, id",
     "\\g:1-2-1234,c:1700000000*29\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagGroup | kTagTime,
     "",
     "",
     1'700'000'000'000,
     false,
     {1, 2, 1234},
     0,
     0,
     kVdm},
    {"group at its largest numbers",
     "\\g:65535-65535-4294967295*50\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagGroup,
     "",
     "",
     0,
     false,
     {65535, 65535, 4294967295U},
     0,
     0,
     kVdm},
    {"line count at its largest",
     "\\n:4294967295*59\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagLineCount,
     "",
     "",
     0,
     false,
     {},
     4294967295U,
     0,
     kVdm},
    {"every tag read, in any order",
     "\\n:157036,g:2-2-73874,d:ship2,s:r003669945,c:1241544035*0B\\!AIVDM,1,1,,A,139>Jh@2QsPh4;"
     "0O2dL73Ebt218l,0*03",
     kTagSource | kTagDestination | kTagTime | kTagGroup | kTagLineCount,
     "r003669945",
     "ship2",
     1'241'544'035'000,
     false,
     {2, 2, 73874},
     157036,
     0,
     kVdm},
    {"unknown tags passed over and counted",
     "\\r:22,x:a:b,1G2:3716,s:a,t:TEXT*35\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagSource,
     "a",
     "",
     0,
     false,
     {},
     0,
     4,
     kVdm},
    {"code in upper case is another tag",
     "\\S:a*08\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     0,
     "",
     "",
     0,
     false,
     {},
     0,
     1,
     kVdm},
    {"source of 15 characters fits",
     "\\s:ABCDEFGHIJKLMNO*09\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     kTagSource,
     "ABCDEFGHIJKLMNO",
     "",
     0,
     false,
     {},
     0,
     0,
     kVdm},
    {"a block with no sentence after it",
     "\\s:a*28\\",
     kTagSource,
     "a",
     "",
     0,
     false,
     {},
     0,
     0,
     ""},
    {"sentence text after the block is not looked at",
     "\\s:a*28\\$GPGGA,\\,*00",
     kTagSource,
     "a",
     "",
     0,
     false,
     {},
     0,
     0,
     "$GPGGA,\\,*00"},
};

class ReadTagBlockTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadTagBlockTest, ReadsEveryTagAndFindsTheSentence) {
    const ReadCase& c = GetParam();
    const TagBlockResult result = ReadTagBlock(c.line);
    ASSERT_EQ(result.outcome, TagBlockOutcome::Read) << c.legend << ": " << result.Reason();
    EXPECT_EQ(result.Reason(), "") << c.legend;
    EXPECT_EQ(c.line.substr(result.length), c.sentence) << c.legend;
    const TagBlock& tags = result.tags;
    EXPECT_EQ(tags.present, c.present) << c.legend;
    EXPECT_STREQ(tags.source, c.source) << c.legend;
    EXPECT_STREQ(tags.destination, c.destination) << c.legend;
    EXPECT_EQ(tags.timeMilliseconds, c.timeMilliseconds) << c.legend;
    EXPECT_EQ(tags.timeSentInMilliseconds, c.timeSentInMilliseconds) << c.legend;
    EXPECT_EQ(tags.group.sentence, c.group.sentence) << c.legend;
    EXPECT_EQ(tags.group.total, c.group.total) << c.legend;
    EXPECT_EQ(tags.group.id, c.group.id) << c.legend;
    EXPECT_EQ(tags.lineCount, c.lineCount) << c.legend;
    EXPECT_EQ(tags.otherTags, c.otherTags) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadTagBlockTest, ::testing::ValuesIn(kReadCases));

TEST(ReadTagBlockTest, ALineWithoutABlockIsTheSentenceAsItStands) {
    for (const std::string_view line : {kVdm, std::string_view(), std::string_view("s:a*00\\"),
                                        std::string_view(" \\s:a*00\\")}) {
        const TagBlockResult result = ReadTagBlock(line);
        EXPECT_EQ(result.outcome, TagBlockOutcome::Absent) << line;
        EXPECT_EQ(result.length, 0U) << line;
        EXPECT_EQ(result.tags.present, 0) << line;
    }
}

struct RefusedCase {
    const char* legend;
    std::string_view line;
    const char* reason;
};

const RefusedCase kRefusedCases[] = {
    {"check sum one off",
     "\\s:station1,c:1700000000*70\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block check sum 70, expected 71"},
    {"check sum of another block",
     "\\s:station2,c:1700000000*71\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block check sum 71, expected 72"},
    {"missing star", "\\s:station1,c:1700000000\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block has no check sum"},
    {"no closing backslash",
     "\\s:station1,c:1700000000*71!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block has no closing \\"},
    {"a lone backslash", "\\", "tag block has no closing \\"},
    {"one check sum digit", "\\s:a*5\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block check sum \"5\" is not two hexadecimal digits"},
    {"three check sum digits", "\\s:a*5A0\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block check sum \"5A0\" is not two hexadecimal digits"},
    {"check sum digit not hexadecimal", "\\s:a*G1\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block check sum \"G1\" is not two hexadecimal digits"},
    {"star after the tags, then more tags",
     "\\s:a*2B,c:1*00\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block check sum \"2B,c:1*00\" is not two hexadecimal digits"},
    {"empty block", "\\*00\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block holds no tags"},
    {"empty tag between two", "\\s:a,,c:1*40\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag 2 of the tag block is empty"},
    {"comma after the last tag", "\\s:a,*04\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag 2 of the tag block is empty"},
    {"comma before the first tag", "\\,s:a*04\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag 1 of the tag block is empty"},
    {"tag without a colon", "\\s:a,xyz*7F\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag 2 \"xyz\" has no ':'"},
    {"tag without a code", "\\:xyz*41\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag 1 \":xyz\" has no code before ':'"},
    {"time not a number", "\\c:17000a0000*0E\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "time c:17000a0000 is not a number"},
    {"time with a sign", "\\c:-1700000000*72\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "time c:-1700000000 is not a number"},
    {"time with a fraction", "\\c:1700000000.5*44\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "time c:1700000000.5 is not a number"},
    {"time empty", "\\c:*59\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "time c: is not a number"},
    {"time of 11 digits", "\\c:17000000000*6F\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "time c:17000000000 has 11 digits: up to 10 for seconds, 13 for milliseconds"},
    {"time of 14 digits", "\\c:17000000000000*5F\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "time c:17000000000000 has 14 digits: up to 10 for seconds, 13 for milliseconds"},
    {"over-long source", "\\s:ABCDEFGHIJKLMNOP*59\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "source s:ABCDEFGHIJKLMNOP has 16 characters, more than 15"},
    {"over-long source quoted in part",
     "\\s:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789*53\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "source s:ABCDEFGHIJKLMNOPQRSTUVWX has 36 characters, more than 15"},
    {"empty source", "\\s:,c:1*0D\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "source s: is empty"},
    {"over-long destination",
     "\\d:ABCDEFGHIJKLMNOP*4E\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "destination d:ABCDEFGHIJKLMNOP has 16 characters, more than 15"},
    {"source given twice", "\\s:a,c:1,s:b*6B\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block gives the source s: twice"},
    {"time given twice", "\\c:1,c:1*2C\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block gives the time c: twice"},
    {"group of two numbers", "\\g:1-2*73\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:1-2 is not sentence-total-id"},
    {"group of four numbers", "\\g:1-2-3-4*74\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:1-2-3-4 is not sentence-total-id"},
    {"group id not a number", "\\g:1-2-x*26\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:1-2-x is not sentence-total-id"},
    {"group with an empty number", "\\g:1--3*5F\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:1--3 is not sentence-total-id"},
    {"group total beyond 65535",
     "\\g:1-65536-3*6C\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:1-65536-3 is not sentence-total-id"},
    {"group id beyond 32 bits",
     "\\g:1-2-4294967296*50\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:1-2-4294967296 is not sentence-total-id"},
    {"group sentence 0", "\\g:0-2-5*6A\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:0-2-5: sentence 0 of 2"},
    {"group sentence beyond the total",
     "\\g:3-2-5*69\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "group g:3-2-5: sentence 3 of 2"},
    {"line count not a number", "\\n:12a*36\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "line count n:12a is not a number up to 4294967295"},
    {"line count beyond 32 bits",
     "\\n:4294967296*5A\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "line count n:4294967296 is not a number up to 4294967295"},
    {"control character",
     "\\s:a\x01"
     "b*4B\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block character 0x01 in column 5 is not printable"},
    {"byte beyond ASCII", "\\s:ab,c:1\xE9*E7\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "tag block character 0xE9 in column 10 is not printable"},
    {"the first damaged tag is named, after good ones",
     "\\s:a,c:1,g:1-1-1,n:x*2C\\!AIVDM,1,1,,A,139>Jh@2QsPh4;0O2dL73Ebt218l,0*03",
     "line count n:x is not a number up to 4294967295"},
};

class RefusedTagBlockTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTagBlockTest, NamesWhatIsWrong) {
    const RefusedCase& c = GetParam();
    const TagBlockResult result = ReadTagBlock(c.line);
    EXPECT_EQ(result.outcome, TagBlockOutcome::Refused) << c.legend;
    EXPECT_EQ(result.Reason(), c.reason) << c.legend;
    EXPECT_EQ(result.length, 0U) << c.legend;
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedTagBlockTest, ::testing::ValuesIn(kRefusedCases));

// However long a value, the reason quotes its start and fits its room.
TEST(RefusedTagBlockTest, ReasonQuotesTheStartOfALongValue) {
    // 500 digits: an even count of one character, so the sum is that of "c:".
    const std::string line = "\\c:" + std::string(500, '7') + "*59\\" + std::string(kVdm);
    const TagBlockResult result = ReadTagBlock(line);
    ASSERT_EQ(result.outcome, TagBlockOutcome::Refused);
    EXPECT_EQ(result.Reason(), "time c:" + std::string(24, '7') +
                                   " has 500 digits: up to 10 for seconds, 13 for milliseconds");
}

}  // namespace
}  // namespace tideload
