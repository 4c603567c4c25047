#include <gtest/gtest.h>

#include <cstring>

#include "ais/codec.h"
#include "ais_json.h"
#include "json_text.h"

namespace tideload::nmeadump {
namespace {

Json TargetJson(const AisTarget& target, JsonForm form = JsonForm::Plain) {
    return Parsed([&](JsonWriter& out) { WriteAisTarget(out, target, 7, form); });
}

// A class A station that sent a position report and its voyage data.
AisTarget ClassA() {
    AisTarget target{};
    ResetTarget(target);
    target.category = kAisClassA;
    target.mmsi = 211000001;
    target.epfd = 1;
    target.flags = kAisFlagAccuracy;
    target.lon = 10.5F;
    target.lat = 54.25F;
    target.sog = 12.3F;
    target.cog = 180.5F;
    target.heading = 181.0F;
    target.rot = kAisRateOfTurnOverFive;
    std::strncpy(target.shipName, "NMEA TEST VESSEL", sizeof target.shipName - 1);
    target.shipType = 70;
    target.dimA = 100;
    target.dimD = 12;
    target.imo = 9123456;
    target.etaMonth = 6;
    target.etaHour = 24;
    target.etaMinute = 60;
    target.draught = 6.5F;
    target.firstSeenDate = {2026, 12, 18};
    target.firstSeenTime = {4, 51, 7, 79};
    target.lastSeenDate = target.firstSeenDate;
    target.lastSeenTime = target.firstSeenTime;
    target.vdmCount = 3;
    return target;
}

TEST(TargetJsonTest, PlainFormSplitsScalesAndNullsWhatTheEntryDoesNotHold) {
    const Json object = TargetJson(ClassA());
    EXPECT_EQ(object.at("target"), 7);
    EXPECT_EQ(object.at("accuracy"), 1);
    EXPECT_EQ(object.at("dte"), 0) << "the accuracy flag alone";
    EXPECT_EQ(object.at("longitude"), 10.5);
    EXPECT_NEAR(object.at("speedKnots").get<double>(), 12.3, 1e-5);
    EXPECT_EQ(object.at("rateOfTurn"), 10.0);
    EXPECT_EQ(object.at("rateOfTurnOver"), true);
    EXPECT_EQ(object.at("shipName"), "NMEA TEST VESSEL");
    EXPECT_TRUE(object.at("callSign").is_null());
    EXPECT_EQ(object.at("dimensions").dump(),
              R"({"toBow":100,"toStern":null,"toPort":null,"toStarboard":12})");
    EXPECT_EQ(object.at("eta").dump(), R"({"month":6,"day":null,"hour":null,"minute":null})");
    EXPECT_EQ(object.at("draught"), 6.5);
    EXPECT_TRUE(object.at("csUnit").is_null()) << "not a class B station";
    EXPECT_TRUE(object.at("altitude").is_null()) << "not a SAR aircraft";
    EXPECT_EQ(object.at("firstSeenDate").dump(), R"({"year":2026,"month":12,"day":18})");
    EXPECT_EQ(object.at("vdmCount"), 3);
    for (const char* raw : {"flags", "lon", "sog", "rot", "dimA", "etaMonth", "classBFlags"}) {
        EXPECT_FALSE(object.contains(raw)) << raw;
    }
}

TEST(TargetJsonTest, AClearedEntryHoldsNothing) {
    AisTarget target{};
    ResetTarget(target);
    target.category = kAisClassB;
    target.classBFlags = kAisClassBCsUnit;
    const Json object = TargetJson(target);
    for (const char* key :
         {"epfd", "longitude", "latitude", "courseTrue", "heading", "rateOfTurn", "rateOfTurnOver",
          "shipName", "shipType", "imo", "eta", "draught", "destination", "vendorId",
          "firstSeenDate", "firstSeenTime", "lastSeenDate", "lastSeenTime"}) {
        EXPECT_TRUE(object.at(key).is_null()) << key << " in " << object.dump();
    }
    EXPECT_EQ(object.at("csUnit"), 1) << "a class B station's flags";
    EXPECT_EQ(object.at("dimensions").at("toBow"), nullptr);
}

TEST(TargetJsonTest, RawFormKeepsTheEntryAsItStands) {
    const Json object = TargetJson(ClassA(), JsonForm::Raw);
    EXPECT_EQ(object.at("flags"), kAisFlagAccuracy);
    EXPECT_EQ(object.at("rot"), 1001.0);
    EXPECT_EQ(object.at("dimA"), 100);
    EXPECT_EQ(object.at("etaHour"), 24);
    EXPECT_EQ(object.at("cog"), 180.5);
    EXPECT_FALSE(object.contains("dimensions"));
}

}  // namespace
}  // namespace tideload::nmeadump
