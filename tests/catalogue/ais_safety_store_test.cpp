#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalogue/ais_safety.h"
#include "sentence_lines.h"

namespace tideload {
namespace {

using test::Accepts;
using test::Encoded;

class AisStore : public ::testing::Test {
  protected:
    std::unique_ptr<SentenceLayer> layer = std::make_unique<SentenceLayer>();
};

TEST_F(AisStore, VsdTimeGoesIntoAcaAndAcs) {
    ASSERT_TRUE(Accepts(*layer, "AIACS,3,002570007,121212.00,15,06,2024"));
    ASSERT_TRUE(
        Accepts(*layer, "AIACA,1,1230.00,N,00530.00,E,,,,,2,2087,0,2088,0,0,1,C,1,101010.00"));
    ASSERT_TRUE(Accepts(*layer, "AIVSD,70,12.5,12,ROTTERDAM,063000.00,24,12,5,0"));
    // ACA and ACS share the sequence number too: ACA's 1 is the newest.
    EXPECT_EQ(Encoded(*layer, "ACS", "AI"), "$AIACS,1,002570007,063000.00,24,12,2024*75\r\n");
    EXPECT_EQ(Encoded(*layer, "ACA", "AI"),
              "$AIACA,1,1230.00,N,00530.00,E,,,,,2,2087,0,2088,0,0,1,C,1,063000.00*0E\r\n");
    EXPECT_EQ(Encoded(*layer, "VSD", "AI"),
              "$AIVSD,70,12.5,12,ROTTERDAM,063000.00,24,12,5,0*10\r\n");
}

TEST_F(AisStore, AbkAndAbmChangeTheMmsiOfAcs) {
    ASSERT_TRUE(Accepts(*layer, "AIACS,3,002570007,121212.00,15,06,2024"));
    ASSERT_TRUE(Accepts(*layer, "AIABK,366999712,B,8,2,0"));
    EXPECT_EQ(Encoded(*layer, "ACS", "AI"), "$AIACS,3,366999712,121212.00,15,06,2024*7F\r\n");
    // ABM is a "!" sentence: read and stored, though it completes no message.
    ASSERT_TRUE(Accepts(*layer, "AIABM,1,1,2,211000001,2,6,1P000Oh1IT1svTP2r:43grwb0Eq4,0", '!'));
    EXPECT_EQ(Encoded(*layer, "ACS", "AI"), "$AIACS,3,211000001,121212.00,15,06,2024*72\r\n");
}

TEST_F(AisStore, SsdSourceIdentifierKeepsTwoCharacters) {
    ASSERT_TRUE(Accepts(*layer, "AISSD,DK1234,MY SHIP,100,20,5,6,0,ABC"));
    EXPECT_EQ(Encoded(*layer, "SSD", "AI"), "$AISSD,DK1234,MY SHIP,100,20,5,6,0,AB*72\r\n");
    EXPECT_STREQ(layer->store.ais.sourceId, "AB");
}

TEST_F(AisStore, AckAlarmIdentifier) {
    ASSERT_TRUE(Accepts(*layer, "AIACK,042"));
    EXPECT_EQ(Encoded(*layer, "ACK", "AI"), "$AIACK,042*5B\r\n");
}

// A description beyond 60 characters cannot arrive in an 82-character line,
// so the store rules are driven directly.
TEST_F(AisStore, AlrDescriptionComesBackCutTo60AndEnded) {
    SentenceRecord received{};
    received.body.alr.utcTime = TimeOfDay{12, 34, 56, 0};
    received.body.alr.alarmNumber = 42;
    received.body.alr.condition = 'A';
    received.body.alr.ackState = 'V';
    const std::string description(74, 'd');
    std::memcpy(received.body.alr.description, description.data(), description.size());
    UpdateAlr(layer->store, received);

    SentenceRecord transmit{};
    std::memset(&transmit.body, 'x', sizeof transmit.body);
    FetchAlr(layer->store, transmit);
    EXPECT_EQ(std::string(transmit.body.alr.description), description.substr(0, 60));
    EXPECT_EQ(transmit.body.alr.utcTime.second, 56);
    EXPECT_EQ(+transmit.body.alr.alarmNumber, 42);
    EXPECT_EQ(transmit.body.alr.ackState, 'V');
}

TEST_F(AisStore, AlrComposedFromAReceivedOne) {
    ASSERT_TRUE(Accepts(*layer, "AIALR,123456.00,42,A,V,Fire in engine room"));
    EXPECT_EQ(Encoded(*layer, "ALR", "AI"), "$AIALR,123456.00,42,A,V,Fire in engine room*4D\r\n");
}

TEST_F(AisStore, EncapsulationSentencesAreComposedFromTheTransmitRecord) {
    ASSERT_TRUE(Accepts(*layer, "AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0", '!'));
    EncapsulationBody& body = layer->transmit.body.encapsulation;
    body = EncapsulationBody{1, 1, -128, 0, "13aGhtw0R<OJf=6LgQ?Ad1FF05`L", 'B', 0, 0};
    EXPECT_EQ(Encoded(*layer, "VDM", "AI"), "!AIVDM,1,1,,B,13aGhtw0R<OJf=6LgQ?Ad1FF05`L,0*24\r\n");
    EXPECT_EQ(Encoded(*layer, "TXT", "GP"), "<encode failed>");
}

}  // namespace
}  // namespace tideload
