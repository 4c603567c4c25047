#include "refusal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tideload::nmeadump {
namespace {

// The payload checks of the sentence layer, named: each case is refused by
// UnpackPayload, and the reason says which check and where.
TEST(PayloadRefusalReasonTest, NamesTheCheckThatFailed) {
    struct Case {
        const char* legend;
        std::string payload;
        int fillBits;
        const char* reason;
    };
    const Case cases[] = {
        {"six fill bits", "13aIkM@P00PJ@qPNL=e@0?wJ28JO", 6, "6 fill bits, more than 5"},
        {"more fill bits than the payload has", "", 2, "2 fill bits in a payload of 0 characters"},
        {"a letter outside the alphabet", "139>Jh@2QsPh4;0O2dL73EbtX18l", 0,
         "payload character 25 ('X') is outside the 6-bit alphabet"},
        {"a control character", std::string("00\x01w", 4), 0,
         "payload character 3 (code 0x01) is outside the 6-bit alphabet"},
    };
    for (const Case& c : cases) {
        FragmentRecord assembled{};
        std::memcpy(assembled.payload, c.payload.data(), c.payload.size());
        assembled.payloadLength = static_cast<std::uint16_t>(c.payload.size());
        assembled.fillBits = static_cast<std::uint8_t>(c.fillBits);
        PayloadBits bits{};
        ASSERT_FALSE(UnpackPayload(assembled, bits)) << c.legend;
        ReasonRoom room;
        EXPECT_EQ(PayloadRefusalReason(assembled, room), c.reason) << c.legend;
    }
}

}  // namespace
}  // namespace tideload::nmeadump
