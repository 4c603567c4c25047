#include "field_json.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(CharValue(c.character).dump(), c.expected) << c.legend;
    }
}

TEST(FieldJsonTest, FloatsPrintAsTheirShortestDecimal) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1F, "0.1"},     {-100000.0F, "-100000.0"}, {54.325F, "54.325"},
        {181.0F, "181.0"}, {1e-7F, "1e-07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Json(ShortestDouble(c.value)).dump(), c.expected) << c.value;
    }
}

TEST(FieldJsonTest, TextsStopAtTheirNulOrTheirSize) {
    const char unterminated[3] = {'A', 'B', 'C'};
    EXPECT_EQ(BoundedText(unterminated, 2), "AB");
    EXPECT_EQ(BoundedText("AB\0CD", 5), "AB");
}

TEST(FieldJsonTest, HexTextIsUpperCaseTwoDigitsPerByte) {
    const unsigned char bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    EXPECT_EQ(HexText(bytes, 4), "000FA5FF");
    EXPECT_EQ(HexText(bytes, 0), "");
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
    Json object = Json::object();
    WriteFields(object, reinterpret_cast<const unsigned char*>(&sample), sizeof sample,
                kSampleFields);
    EXPECT_EQ(object.dump(), R"({"letter":"N","misaligned":-300,"text":"abcd","bytes":[7,8],)"
                             R"("position":{"latitude":54.5,"longitude":-10.25}})");
}

TEST(FieldJsonTest, FieldsBeyondTheGivenSizeAreLeftOut) {
    const Sample sample{'N', 1, {}, {}, {}};
    Json object = Json::object();
    WriteFields(object, reinterpret_cast<const unsigned char*>(&sample), 3, kSampleFields);
    EXPECT_EQ(object.dump(), R"({"letter":"N","misaligned":1})");
}

}  // namespace
}  // namespace tideload::nmeadump
