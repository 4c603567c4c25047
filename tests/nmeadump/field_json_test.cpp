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
                              kSampleFields);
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
                              kSampleFields);
                  out.EndObject();
              }),
              R"({"letter":"N","misaligned":1})");
}

}  // namespace
}  // namespace tideload::nmeadump
