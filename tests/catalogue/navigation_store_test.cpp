#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "catalogue/navigation.h"
#include "sentence_lines.h"

namespace tideload {
namespace {

using test::Accepts;
using test::Encoded;

class NavigationStore : public ::testing::Test {
  protected:
    std::unique_ptr<SentenceLayer> layer = std::make_unique<SentenceLayer>();
};

TEST_F(NavigationStore, GllThenVtgGiveAComposedRmc) {
    ASSERT_TRUE(Accepts(*layer, "GPGLL,4807.500,N,01103.750,W,123519.00,A,A"));
    ASSERT_TRUE(Accepts(*layer, "GPVTG,84.4,T,,,22.4,N,,,D"));
    // The variation has no store field: the zero transmit record gives 0.00
    // and an empty direction.
    EXPECT_EQ(Encoded(*layer, "RMC", "GP"),
              "$GPRMC,123519.00,A,4807.50000,N,01103.75000,W,22.400,84.40,,0.00,,D*69\r\n");
}

TEST_F(NavigationStore, DateComesFromZdaOrRmcAndTheNewestTimeWins) {
    ASSERT_TRUE(Accepts(*layer, "GPGLL,4807.500,N,01103.750,W,123519.00,A,A"));
    ASSERT_TRUE(Accepts(*layer, "GPVTG,84.4,T,,,22.4,N,,,D"));
    ASSERT_TRUE(Accepts(*layer, "GPZDA,123520.00,23,03,2024,00,00"));
    EXPECT_EQ(Encoded(*layer, "RMC", "GP"),
              "$GPRMC,123520.00,A,4807.50000,N,01103.75000,W,22.400,84.40,230324,0.00,,D*67\r\n");
    // Encoding again without a store change gives the same text.
    EXPECT_EQ(Encoded(*layer, "RMC", "GP"),
              "$GPRMC,123520.00,A,4807.50000,N,01103.75000,W,22.400,84.40,230324,0.00,,D*67\r\n");

    // A ZDA with empty day, month and year stores its sentinels, which are no
    // date to write.
    ASSERT_TRUE(Accepts(*layer, "GPZDA,123520.00,,,,,"));
    EXPECT_EQ(Encoded(*layer, "RMC", "GP"),
              "$GPRMC,123520.00,A,4807.50000,N,01103.75000,W,22.400,84.40,,0.00,,D*63\r\n");
}

TEST_F(NavigationStore, ReceivedRmcIsComposedBack) {
    ASSERT_TRUE(
        Accepts(*layer, "GPRMC,123520.00,A,4807.50000,N,01103.75000,W,22.400,84.40,230324,,,D"));
    EXPECT_EQ(Encoded(*layer, "RMC", "GP"),
              "$GPRMC,123520.00,A,4807.50000,N,01103.75000,W,22.400,84.40,230324,0.00,,D*67\r\n");
}

TEST_F(NavigationStore, GsaKeepsItsOwnHdopAgainstGga) {
    ASSERT_TRUE(Accepts(*layer, "GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
    ASSERT_TRUE(Accepts(*layer, "GPGGA,123519,4807.038,N,01131.000,E,1,08,5.0,545.4,M,46.9,M,,"));
    EXPECT_EQ(Encoded(*layer, "GSA", "GP"),
              "$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.50,1.30,2.10*09\r\n");
}

TEST_F(NavigationStore, GbsTakesTheNewestTime) {
    ASSERT_TRUE(Accepts(*layer, "GPGBS,015509.00,1.5,,,19,,,"));
    ASSERT_TRUE(Accepts(*layer, "GPGGA,123521,4807.038,N,01131.000,E,1,08,5.0,545.4,M,46.9,M,,"));
    EXPECT_EQ(Encoded(*layer, "GBS", "GP"), "$GPGBS,123521.00,1.50,,,19,,,*7B\r\n");
}

TEST_F(NavigationStore, HdtHeading) {
    EXPECT_EQ(Encoded(*layer, "HDT", "HE"), "$HEHDT,0.0,T*2F\r\n");
    ASSERT_TRUE(Accepts(*layer, "HEHDT,274.07,T"));
    EXPECT_EQ(Encoded(*layer, "HDT", "HE"), "$HEHDT,274.1,T*2F\r\n");
    ASSERT_TRUE(Accepts(*layer, "HEHDT,,T"));
    EXPECT_EQ(Encoded(*layer, "HDT", "HE"), "$HEHDT,,T*01\r\n");
}

TEST_F(NavigationStore, SentencesOfNoGroupAreNotStored) {
    const SentenceStore before = layer->store;
    ASSERT_TRUE(Accepts(*layer, "GPGST,172814.0,0.006,0.023,0.020,273.6,0.023,0.020,0.031"));
    ASSERT_TRUE(Accepts(*layer, "GPWPL,4917.16,N,12310.64,W,003"));
    ASSERT_TRUE(Accepts(*layer, "GPGSV,3,1,11,03,03,111,00"));
    ASSERT_TRUE(Accepts(*layer, "GPDTM,W72,,0.53,S,1.25,W,-2.5,W84"));
    EXPECT_EQ(std::memcmp(&before, &layer->store, sizeof before), 0);
}

}  // namespace
}  // namespace tideload
