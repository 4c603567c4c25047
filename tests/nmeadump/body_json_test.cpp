#include "body_json.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "json_text.h"
#include "sentence/formatter_table.h"
#include "sentence/sentence_layer.h"
#include "support/sentence_text.h"

namespace tideload::nmeadump {
namespace {

using test::Closed;

std::size_t FieldEnd(const FieldDesc& field) {
    const std::size_t bytes = field.kind == FieldKind::Text || field.kind == FieldKind::Hex
                                  ? field.count
                                  : field.count * field.elementSize;
    return field.offset + bytes;
}

// A sentence added to the formatter table with a parser needs its body
// table here, or its fields would silently be missing from the output.
TEST(BodyJsonTest, EveryFormatterWithAParserHasABodyTable) {
    for (const FormatterRow& row : FormatterTable()) {
        if (row.parse != nullptr) {
            EXPECT_NE(FindBodyFields(row.key), nullptr) << row.key;
        }
    }
}

TEST(BodyJsonTest, EveryBodyTableFitsTheBodyAndNamesEachFieldOnce) {
    for (const auto family : {NavigationBodies(), AisSafetyBodies(), ProprietaryBodies()}) {
        for (const BodyFields& body : family) {
            for (const FieldDesc& field : body.fields) {
                EXPECT_LE(FieldEnd(field), sizeof(SentenceBody))
                    << body.formatter << " " << field.name;
                int named = 0;
                for (const FieldDesc& other : body.fields) {
                    named += std::strcmp(field.name, other.name) == 0 ? 1 : 0;
                }
                EXPECT_EQ(named, 1) << body.formatter << " " << field.name;
            }
        }
    }
}

TEST(BodyJsonTest, HeaderAndBodyOfAProprietaryLongForm) {
    auto layer = std::make_unique<SentenceLayer>();
    ASSERT_EQ(layer->DecodeSentence(Closed("$PQXN,B,TPS,123,SOME TEXT").c_str()),
              DecodeResult::Read);
    EXPECT_EQ(Written([&](JsonWriter& out) { WriteHeader(out, layer->received); }),
              R"({"start":"$","talker":"P","formatter":"TPS","subtype":"B","group":6})");
    EXPECT_EQ(Written([&](JsonWriter& out) { WriteBody(out, layer->received, JsonForm::Plain); }),
              R"({"code":123,"text":"SOME TEXT"})");
}

TEST(BodyJsonTest, NestedRecordsAndEmptyMarks) {
    auto layer = std::make_unique<SentenceLayer>();
    ASSERT_EQ(layer->DecodeSentence(Closed("$GPGLL,5419.5000,S,01008.2500,W,235959.50,A,").c_str()),
              DecodeResult::Read);
    const Json body =
        Parsed([&](JsonWriter& out) { WriteBody(out, layer->received, JsonForm::Plain); });
    EXPECT_DOUBLE_EQ(body.at("position").at("latitude").get<double>(), -54.325);
    EXPECT_DOUBLE_EQ(body.at("position").at("longitude").get<double>(), -10.1375);
    EXPECT_EQ(body.at("utcTime").dump(), R"({"hour":23,"minute":59,"second":59,"hundredths":50})");
    EXPECT_EQ(body.at("status"), "A");
}

}  // namespace
}  // namespace tideload::nmeadump
