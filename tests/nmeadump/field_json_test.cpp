#include "field_json.h"

#include <gtest/gtest.h>

#include "json_text.h"

namespace tideload::nmeadump {
namespace {

TEST(FieldJsonTest, CharactersAreTextsWhenPrintableElseTheirCode) {
    struct Case {
        const char* legend;
        char character;
        const char* expected;
    };
    const Case cases[] = {
        {"a letter", 'A', R"("A")"},
        {"a space", ' ', R"(" ")"},
        {"no character", '\0', R"("")"},
        {"the empty-field mark", static_cast<char>(-128), "-128"},
        {"a control character", '\r', "13"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](JsonWriter& out) { WriteChar(out, c.character); }), c.expected)
            << c.legend;
    }
}

TEST(FieldJsonTest, TextsStopAtTheirNulOrTheirSize) {
    const char unterminated[3] = {'A', 'B', 'C'};
    EXPECT_EQ(BoundedText(unterminated, 2), "AB");
    EXPECT_EQ(BoundedText("AB\0CD", 5), "AB");
}

#pragma pack(push, 1)
struct Sample {
    char letter;
    std::int16_t misaligned;
    char text[4];
    std::uint8_t bytes[2];
    Position position;
};
#pragma pack(pop)

constexpr FieldDesc kSampleFields[] = {
    NMEADUMP_FIELD(Sample, letter),   NMEADUMP_FIELD(Sample, misaligned),
    NMEADUMP_FIELD(Sample, text),     NMEADUMP_FIELD(Sample, bytes),
    NMEADUMP_FIELD(Sample, position),
};

TEST(FieldJsonTest, TableRowsReadPackedMembersByName) {
    const Sample sample{'N', -300, {'a', 'b', 'c', 'd'}, {7, 8}, {54.5F, -10.25F}};
    EXPECT_EQ(Written([&](JsonWriter& out) {
                  out.BeginObject();
                  WriteFields(out, reinterpret_cast<const unsigned char*>(&sample), sizeof sample,
                              kSampleFields, JsonForm::Plain);
                  out.EndObject();
              }),
              R"({"letter":"N","misaligned":-300,"text":"abcd","bytes":[7,8],)"
              R"("position":{"latitude":54.5,"longitude":-10.25}})");
}

TEST(FieldJsonTest, FieldsBeyondTheGivenSizeAreLeftOut) {
    const Sample sample{'N', 1, {}, {}, {}};
    EXPECT_EQ(Written([&](JsonWriter& out) {
                  out.BeginObject();
                  WriteFields(out, reinterpret_cast<const unsigned char*>(&sample), 3,
                              kSampleFields, JsonForm::Plain);
                  out.EndObject();
              }),
              R"({"letter":"N","misaligned":1})");
}

#pragma pack(push, 1)
struct Report {
    std::uint16_t heading;
    std::int8_t satellites;
    std::uint16_t sog;
    float rateOfTurn;
    char name[8];
    std::uint16_t packed;
};
#pragma pack(pop)

// A packed pair split into two members, as dimensions and dates are.
void WriteHalves(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto value = static_cast<unsigned>(NumericValue(field, at));
    out.Key("high");
    out.Int(value >> 8U);
    out.Key("low");
    out.Int(value & 0xFFU);
}

constexpr FieldDesc kReportFields[] = {
    NMEADUMP_FIELD(Report, heading).NullAt(511),
    NMEADUMP_FIELD(Report, satellites).NullAt(-128).Named("satellitesUsed"),
    NMEADUMP_FIELD(Report, sog).NullFrom(1023).Scaled(0.1),
    NMEADUMP_FIELD(Report, rateOfTurn).NullBeyond(1000),
    NMEADUMP_FIELD(Report, name).Trimmed(),
    NMEADUMP_FIELD(Report, packed).WrittenBy(WriteHalves),
};

std::string WrittenReport(const Report& report, JsonForm form) {
    return Written([&](JsonWriter& out) {
        out.BeginObject();
        WriteFields(out, reinterpret_cast<const unsigned char*>(&report), sizeof report,
                    kReportFields, form);
        out.EndObject();
    });
}

TEST(FieldJsonTest, PlainFormWritesRulesRawFormTheRecordAsItStands) {
    struct Case {
        const char* legend;
        Report report;
        JsonForm form;
        const char* expected;
    };
    const Case cases[] = {
        {"values available, scaled and trimmed",
         {90, 7, 55, -3.5F, {'M', 'A', 'R', 'Y', ' ', '@', '@', '@'}, 0x0102},
         JsonForm::Plain,
         R"({"heading":90,"satellitesUsed":7,"sog":5.5,"rateOfTurn":-3.5,"name":"MARY",)"
         R"("high":1,"low":2})"},
        {"every sentinel is null, padding alone is null",
         {511, -128, 1023, -1001.0F, {'@', '@', '@', '@', '@', '@', '@', '@'}, 0},
         JsonForm::Plain,
         R"({"heading":null,"satellitesUsed":null,"sog":null,"rateOfTurn":null,"name":null,)"
         R"("high":0,"low":0})"},
        {"a value past the not-available mark is null too",
         {0, 0, 1100, 1001.0F, {'A', '@', 'B', 0, 0, 0, 0, 0}, 0},
         JsonForm::Plain,
         R"({"heading":0,"satellitesUsed":0,"sog":null,"rateOfTurn":null,"name":"A@B",)"
         R"("high":0,"low":0})"},
        {"raw keeps names, sentinels, padding and packing",
         {511, -128, 1023, -1001.0F, {'M', 'A', 'R', 'Y', ' ', '@', '@', '@'}, 0x0102},
         JsonForm::Raw,
         R"({"heading":511,"satellites":-128,"sog":1023,"rateOfTurn":-1001.0,)"
         R"("name":"MARY @@@","packed":258})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrittenReport(c.report, c.form), c.expected) << c.legend;
    }
}

#pragma pack(push, 1)
struct Fix {
    char letter;
    char text[6];
    TimeOfDay time;
    CalendarDate date;
    Position position;
};
#pragma pack(pop)

constexpr FieldDesc kFixFields[] = {
    NMEADUMP_FIELD(Fix, letter),   NMEADUMP_FIELD(Fix, text).BlanksTrimmed(),
    NMEADUMP_FIELD(Fix, time),     NMEADUMP_FIELD(Fix, date),
    NMEADUMP_FIELD(Fix, position),
};

std::string WrittenFix(const Fix& fix, JsonForm form) {
    return Written([&](JsonWriter& out) {
        out.BeginObject();
        WriteFields(out, reinterpret_cast<const unsigned char*>(&fix), sizeof fix, kFixFields,
                    form);
        out.EndObject();
    });
}

// Times, dates and positions are written whole or as null by their types'
// own rules, in every table that holds them.
TEST(FieldJsonTest, PlainFormOfLettersSentenceTextsTimesDatesAndPositions) {
    struct Case {
        const char* legend;
        Fix fix;
        JsonForm form;
        const char* expected;
    };
    const Case cases[] = {
        {"every value available",
         {'A', {'M', '@', ' ', 'B', 0, 0}, {23, 59, 59, 99}, {1999, 12, 31}, {-90.0F, 180.0F}},
         JsonForm::Plain,
         R"({"letter":"A","text":"M@ B","time":{"hour":23,"minute":59,"second":59,)"
         R"("hundredths":99},"date":{"year":1999,"month":12,"day":31},)"
         R"("position":{"latitude":-90.0,"longitude":180.0}})"},
        {"every value as the readers leave an empty field",
         {' ', {' ', 0, 0, 0, 0, 0}, {24, 60, 60, 0}, {0, 0, 0}, {91.0F, -181.0F}},
         JsonForm::Plain,
         R"({"letter":null,"text":null,"time":null,"date":null,)"
         R"("position":{"latitude":null,"longitude":null}})"},
        {"trailing blanks dropped, '@' kept",
         {'A', {' ', 'B', '@', ' ', ' ', 0}, {}, {}, {}},
         JsonForm::Plain,
         R"({"letter":"A","text":" B@","time":{"hour":0,"minute":0,"second":0,)"
         R"("hundredths":0},"date":null,"position":{"latitude":0.0,"longitude":0.0}})"},
        {"a letter's other empty marks; blanks only; parts out of range",
         {static_cast<char>(-128),
          {' ', ' ', 0, 0, 0, 0},
          {12, 60, 0, 0},
          {2026, 13, 1},
          {-91.0F, 0.0F}},
         JsonForm::Plain,
         R"({"letter":null,"text":null,"time":null,"date":null,)"
         R"("position":{"latitude":null,"longitude":0.0}})"},
        {"no letter, an empty text, day 0",
         {'\0', {}, {0, 0, 0, 0}, {2026, 1, 0}, {}},
         JsonForm::Plain,
         R"({"letter":null,"text":null,"time":{"hour":0,"minute":0,"second":0,)"
         R"("hundredths":0},"date":null,"position":{"latitude":0.0,"longitude":0.0}})"},
        {"a control character is a text too",
         {'\t', {'A', 0, 0, 0, 0, 0}, {}, {}, {}},
         JsonForm::Plain,
         R"({"letter":"\t","text":"A","time":{"hour":0,"minute":0,"second":0,)"
         R"("hundredths":0},"date":null,"position":{"latitude":0.0,"longitude":0.0}})"},
        {"raw keeps every sentinel",
         {static_cast<char>(-128),
          {' ', 0, 0, 0, 0, 0},
          {24, 60, 60, 0},
          {0, 0, 0},
          {91.0F, -181.0F}},
         JsonForm::Raw,
         R"({"letter":-128,"text":" ","time":{"hour":24,"minute":60,"second":60,)"
         R"("hundredths":0},"date":{"year":0,"month":0,"day":0},)"
         R"("position":{"latitude":91.0,"longitude":-181.0}})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrittenFix(c.fix, c.form), c.expected) << c.legend;
    }
}

TEST(FieldJsonTest, TrimmingDropsPaddingAndBlanksOnlyAtTheEnd) {
    EXPECT_EQ(TrimmedText("MAERSK VIGO@@@@@@@@@"), "MAERSK VIGO");
    EXPECT_EQ(TrimmedText("  A B  @ @"), "  A B");
    EXPECT_EQ(TrimmedText("@@@"), "");
    EXPECT_EQ(TrimmedText(""), "");
}

}  // namespace
}  // namespace tideload::nmeadump
