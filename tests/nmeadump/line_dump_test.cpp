#include "line_dump.h"

#include <gtest/gtest.h>

#include <string>

#include "json_text.h"

namespace tideload::nmeadump {
namespace {

Json Dumped(LineDump& dump, std::string_view text, long lineNumber) {
    return Parsed([&](JsonWriter& out) { dump.Dump(text, lineNumber, out); });
}

TEST(LineDumpTest, EncapsulationBodiesHoldOnlyTheFieldsOfTheirSentence) {
    struct Case {
        const char* legend;
        const char* line;
        bool hasMessageId;
        bool hasDestination;
    };
    // An ABM first, so that its values would linger in the record.
    const Case cases[] = {
        {"abm", "!AIABM,1,1,2,366999712,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0*59", true, true},
        {"vdm after an abm", "!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60", false, false},
        {"bbm", "!AIBBM,1,1,1,2,8,04a9M>1@PU>0U>06185=08E99V1@E=4,0*7D", true, false},
        {"vdo after a bbm", "!AIVDO,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*26", false, false},
    };
    LineDump dump;
    long number = 0;
    for (const Case& c : cases) {
        const Json object = Dumped(dump, c.line, ++number);
        ASSERT_TRUE(object.contains("body")) << c.legend << ": " << object.dump();
        const Json& body = object.at("body");
        EXPECT_EQ(body.contains("messageId"), c.hasMessageId) << c.legend << ": " << body.dump();
        EXPECT_EQ(body.contains("destination"), c.hasDestination)
            << c.legend << ": " << body.dump();
        EXPECT_TRUE(body.contains("payload")) << c.legend;
    }
}

TEST(LineDumpTest, NumbersPrintInTheirShortestExactForm) {
    LineDump dump;
    const Json object = Dumped(dump, "!AIVDM,1,1,,B,25Cjtd0Oj;Jp7ilG7=UkKBoB0<06,0*60", 1);
    ASSERT_TRUE(object.contains("ais")) << object.dump();
    const std::string text = object.at("ais").dump();
    EXPECT_NE(text.find("\"speedKnots\":13.9,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"courseTrue\":87.7,"), std::string::npos) << text;
}

}  // namespace
}  // namespace tideload::nmeadump
