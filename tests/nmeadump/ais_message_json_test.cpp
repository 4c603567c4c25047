#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ais/message_decoder.h"
#include "ais_json.h"
#include "json_text.h"
#include "line_dump.h"
#include "support/sentence_text.h"

namespace tideload::nmeadump {
namespace {

Json MessageJson(const AisMessage& message, JsonForm form = JsonForm::Plain) {
    return Parsed([&](JsonWriter& out) { WriteAisMessage(out, message, form); });
}

std::string MessageText(const AisMessage& message, JsonForm form = JsonForm::Plain) {
    return Written([&](JsonWriter& out) { WriteAisMessage(out, message, form); });
}

// A record as the decoder leaves it for a message of `bitCount` bits.
template <class View>
AisMessage MessageOf(const View& view, int bitCount) {
    AisMessage message;
    message.Clear();
    std::memcpy(message.bytes, &view, sizeof view);
    message.bitCount = static_cast<std::uint16_t>(bitCount);
    return message;
}

std::size_t FieldBytes(const FieldDesc& field) {
    return field.kind == FieldKind::Text || field.kind == FieldKind::Hex
               ? field.count
               : field.count * field.elementSize;
}

// The record offsets a view writes, members of arrays of records included.
std::vector<std::pair<std::size_t, const FieldDesc*>> ViewMembers(
    std::span<const FieldDesc> fields) {
    std::vector<std::pair<std::size_t, const FieldDesc*>> members;
    for (const FieldDesc& field : fields) {
        if (field.kind != FieldKind::Record) {
            members.emplace_back(field.offset, &field);
            continue;
        }
        for (std::size_t i = 0; i < field.count; ++i) {
            for (const FieldDesc& member : field.members) {
                members.emplace_back(field.offset + i * field.elementSize + member.offset, &member);
            }
        }
    }
    return members;
}

// One message described three times (decoder table, record view, JSON view):
// every layout's fields and the JSON view's members must be the same ones,
// at the same places and of the same sizes.
TEST(AisMessageJsonTest, EveryViewAgreesWithTheDecoderTablesOfItsLayouts) {
    struct Layout {
        std::uint8_t type;
        std::uint8_t selector;    // type 24 part number, type 22/25/26 addressed flag
        std::uint8_t structured;  // types 25 and 26
        std::uint32_t mmsi;
    };
    std::vector<Layout> layouts;
    for (std::uint8_t type = 1; type <= 27; ++type) {
        layouts.push_back({type, 0, 0, 211000001});
    }
    layouts.push_back({22, 1, 0, 211000001});
    layouts.push_back({24, 1, 0, 211000001});
    layouts.push_back({24, 1, 0, 982110001});
    for (const std::uint8_t type : {25, 26}) {
        layouts.push_back({type, 0, 1, 211000001});
        layouts.push_back({type, 1, 0, 211000001});
        layouts.push_back({type, 1, 1, 211000001});
    }
    // Kept beside the decoder's table: a data area's bit count, type 26's
    // communication state.
    const std::vector<std::string> besideTheTable = {"dataBits", "commSelector", "commState"};
    for (const Layout& l : layouts) {
        AisMessage message;
        message.Clear();
        message.bytes[0] = l.type;
        std::memcpy(message.bytes + offsetof(AisStaticPartB, mmsi), &l.mmsi, sizeof l.mmsi);
        message.bytes[offsetof(AisStaticPartB, partNumber)] = l.selector;
        message.bytes[offsetof(AisSlotBinary, structured)] = l.structured;
        message.bytes[offsetof(AisChannelManagement, addressed)] =
            l.type == 22 ? l.selector : message.bytes[offsetof(AisChannelManagement, addressed)];
        const std::string legend = "type " + std::to_string(l.type) + " layout " +
                                   std::to_string(l.selector) + std::to_string(l.structured) +
                                   " mmsi " + std::to_string(l.mmsi);
        AisFieldTable table{};
        ASSERT_TRUE(DecodedAisFieldTable(message, table)) << legend;
        std::vector<AisFieldPlace> places(table.count);
        ASSERT_EQ(AisFieldPlaces(table, places), table.count) << legend;
        const auto fields = AisViewFields(message);
        ASSERT_FALSE(fields.empty()) << legend;
        EXPECT_STREQ(fields.front().name, "type") << legend;
        const auto members = ViewMembers(fields);
        for (const auto& [offset, member] : members) {
            EXPECT_LE(offset + FieldBytes(*member), kAisMessageSize)
                << legend << " " << member->name;
            const auto place =
                std::find_if(places.begin(), places.end(),
                             [&](const AisFieldPlace& p) { return p.recordOffset == offset; });
            if (place == places.end()) {
                EXPECT_NE(std::find(besideTheTable.begin(), besideTheTable.end(), member->name),
                          besideTheTable.end())
                    << legend << ": " << member->name << " is in no field of the table";
                continue;
            }
            if (!place->rest) {
                EXPECT_EQ(place->storedSize, FieldBytes(*member)) << legend << " " << member->name;
            }
        }
        for (const AisFieldPlace& place : places) {
            const bool written =
                std::any_of(members.begin(), members.end(),
                            [&](const auto& member) { return member.first == place.recordOffset; });
            EXPECT_TRUE(written) << legend << ": the field at bit " << place.firstBit
                                 << " is not written";
        }
    }
}

TEST(AisMessageJsonTest, TypeTwentyFourChoosesItsViewAsTheDecoderDoes) {
    struct Case {
        const char* legend;
        std::uint8_t partNumber;
        const char* field;  // a field only the chosen view has
    };
    const Case cases[] = {
        {"part 0 is part A", 0, "shipName"},
        {"part 1 is part B", 1, "vendorId"},
        {"part 2 reads as part A", 2, "shipName"},
    };
    for (const Case& c : cases) {
        AisStaticPartB part{};
        part.type = 24;
        part.partNumber = c.partNumber;
        const Json object = MessageJson(MessageOf(part, 168));
        EXPECT_TRUE(object.contains(c.field)) << c.legend << ": " << object.dump();
    }
}

AisPositionReport Report() {
    AisPositionReport report{};
    report.type = 3;
    report.mmsi = 211000001;
    report.navStatus = 5;
    report.rot = kAisRateOfTurnNotAvailable;
    report.sog = kAisSpeedNotAvailable;
    report.lon = 181.0F;
    report.lat = 91.0F;
    report.cog = 360.0F;
    report.heading = 511;
    report.timeStamp = 60;
    report.commState = 0x1234;
    return report;
}

TEST(AisMessageJsonTest, PlainFormNullsWhatIsNotAvailableRawFormKeepsTheRecord) {
    const AisMessage message = MessageOf(Report(), 168);
    EXPECT_EQ(MessageText(message),
              R"({"type":3,"repeat":0,"mmsi":211000001,"navStatus":5,"rateOfTurn":null,)"
              R"("rateOfTurnOver":null,"speedKnots":null,"accuracy":0,"longitude":null,)"
              R"("latitude":null,"courseTrue":null,"heading":null,"timeStamp":null,)"
              R"("manoeuvre":null,"spare":0,"raim":0,"commState":4660})");
    EXPECT_EQ(MessageText(message, JsonForm::Raw),
              R"({"type":3,"repeat":0,"mmsi":211000001,"navStatus":5,"rot":9999.0,"sog":102.3,)"
              R"("accuracy":0,"lon":181.0,"lat":91.0,"cog":360.0,"heading":511,"timeStamp":60,)"
              R"("manoeuvre":0,"spare":0,"raim":0,"commState":4660})");
}

// Values next to the not-available codes are real values.
TEST(AisMessageJsonTest, ValuesBesideTheirNotAvailableCodesAreKept) {
    AisPositionReport report = Report();
    report.rot = -kAisRateOfTurnOverFive;
    report.sog = 102.2F;
    report.lon = -180.0F;
    report.lat = -90.0F;
    report.cog = 359.9F;
    report.heading = 359;
    report.timeStamp = 61;
    report.manoeuvre = 2;
    const Json object = MessageJson(MessageOf(report, 168));
    EXPECT_EQ(object.at("rateOfTurn"), -10.0) << "more than 5 degrees in 30 s, to port";
    EXPECT_EQ(object.at("rateOfTurnOver"), true);
    EXPECT_NEAR(object.at("speedKnots").get<double>(), 102.2, 1e-4);
    EXPECT_EQ(object.at("longitude"), -180.0);
    EXPECT_EQ(object.at("latitude"), -90.0);
    EXPECT_NEAR(object.at("courseTrue").get<double>(), 359.9, 1e-4);
    EXPECT_EQ(object.at("heading"), 359);
    EXPECT_EQ(object.at("timeStamp"), 61) << "manual input mode";
    EXPECT_EQ(object.at("manoeuvre"), 2);

    report.rot = 4.4640F;
    EXPECT_EQ(MessageJson(MessageOf(report, 168)).at("rateOfTurnOver"), false);
}

TEST(AisMessageJsonTest, StaticDataTextsDimensionsAndEta) {
    struct Case {
        const char* legend;
        const char* name;
        std::uint32_t dimensions;
        std::uint32_t eta;
        float draught;
        const char* expected;
    };
    const Case cases[] = {
        {"padding trimmed, everything available", "MAERSK VIGO@@@@@@@@@",
         (225U << 21) | (70U << 12) | (1U << 6) | 31U, (5U << 16) | (15U << 11) | (14U << 6) | 0U,
         12.2F,
         R"({"shipName":"MAERSK VIGO","dimensions":{"toBow":225,"toStern":70,"toPort":1,)"
         R"("toStarboard":31},"eta":{"month":5,"day":15,"hour":14,"minute":0},"draught":12.2})"},
        {"every part not available", "@@@@@@@@@@@@@@@@@@@@", 0, (24U << 6) | 60U, 0.0F,
         R"({"shipName":null,"dimensions":{"toBow":null,"toStern":null,"toPort":null,)"
         R"("toStarboard":null},"eta":{"month":null,"day":null,"hour":null,"minute":null},)"
         R"("draught":null})"},
        {"largest values, unused ETA codes", "A B   @@", (511U << 21) | 63U,
         (15U << 16) | (31U << 11) | (31U << 6) | 63U, 25.5F,
         R"({"shipName":"A B","dimensions":{"toBow":511,"toStern":null,"toPort":null,)"
         R"("toStarboard":63},"eta":{"month":null,"day":31,"hour":null,"minute":null},)"
         R"("draught":25.5})"},
    };
    for (const Case& c : cases) {
        AisStaticVoyage voyage{};
        voyage.type = 5;
        std::strncpy(voyage.shipName, c.name, sizeof voyage.shipName - 1);
        voyage.dimensions = c.dimensions;
        voyage.eta = c.eta;
        voyage.draught = c.draught;
        const Json object = MessageJson(MessageOf(voyage, 424));
        Json picked;
        for (const char* key : {"shipName", "dimensions", "eta", "draught"}) {
            picked[key] = object.at(key);
        }
        EXPECT_EQ(picked, Json::parse(c.expected)) << c.legend;
    }
}

TEST(AisMessageJsonTest, BaseStationDateAndTimeAreObjectsOrNull) {
    struct Case {
        const char* legend;
        std::uint16_t year;
        std::uint8_t month, day, hour, minute, second;
        const char* expected;
    };
    const Case cases[] = {
        {"both available", 2007, 5, 14, 19, 57, 39,
         R"({"date":{"year":2007,"month":5,"day":14},)"
         R"("utcTime":{"hour":19,"minute":57,"second":39,"hundredths":null}})"},
        {"nothing available", 0, 0, 0, 24, 60, 60, R"({"date":null,"utcTime":null})"},
        {"the date only", 2012, 6, 1, 24, 60, 60,
         R"({"date":{"year":2012,"month":6,"day":1},"utcTime":null})"},
        {"a year past 9999 is no date", 10196, 3, 3, 0, 0, 0,
         R"({"date":null,"utcTime":{"hour":0,"minute":0,"second":0,"hundredths":null}})"},
    };
    for (const Case& c : cases) {
        AisBaseStationReport report{};
        report.type = 4;
        report.year = c.year;
        report.month = c.month;
        report.day = c.day;
        report.hour = c.hour;
        report.minute = c.minute;
        report.second = c.second;
        const Json object = MessageJson(MessageOf(report, 168));
        const Json picked = {{"date", object.at("date")}, {"utcTime", object.at("utcTime")}};
        EXPECT_EQ(picked, Json::parse(c.expected)) << c.legend;
        EXPECT_FALSE(object.contains("year")) << c.legend;
    }
}

// Types 22 and 24: what a layout does not carry is null, whatever the
// record holds there.
TEST(AisMessageJsonTest, FieldsALayoutDoesNotCarryAreNull) {
    AisChannelManagement channel{};
    channel.type = 22;
    channel.addressed = 1;
    channel.destination1 = 28144881;
    channel.destination2 = 268435519;
    Json object = MessageJson(MessageOf(channel, 168));
    EXPECT_TRUE(object.at("longitudeNE").is_null()) << object.dump();
    EXPECT_TRUE(object.at("latitudeSW").is_null()) << object.dump();
    EXPECT_EQ(object.at("destination1"), 28144881);
    channel.addressed = 0;
    channel.lonNE = -73.5F;
    object = MessageJson(MessageOf(channel, 168));
    EXPECT_EQ(object.at("longitudeNE"), -73.5);
    EXPECT_TRUE(object.at("destination1").is_null()) << object.dump();
    EXPECT_TRUE(object.at("spare3").is_null()) << object.dump();

    AisStaticPartB part{};
    part.type = 24;
    part.partNumber = 1;
    part.mmsi = 982710418;  // an auxiliary craft
    part.mothershipMmsi = 271041815;
    object = MessageJson(MessageOf(part, 168));
    EXPECT_TRUE(object.at("dimensions").is_null()) << object.dump();
    EXPECT_EQ(object.at("mothershipMmsi"), 271041815);
    part.mmsi = 271041815;
    part.dimensions = (15U << 12) | 5U;
    object = MessageJson(MessageOf(part, 168));
    EXPECT_EQ(object.at("dimensions").at("toStern"), 15);
    EXPECT_TRUE(object.at("mothershipMmsi").is_null()) << object.dump();
}

// A short message leaves its record's later fields zero: the plain form
// tells them from real zeros by the message's length, the raw form keeps
// the zeros.
TEST(AisMessageJsonTest, FieldsTheMessageDidNotReachAreNull) {
    AisPositionReport report = Report();
    report.commState = 0;
    AisMessage message = MessageOf(report, 163);
    EXPECT_TRUE(MessageJson(message).at("commState").is_null());
    EXPECT_EQ(MessageJson(message, JsonForm::Raw).at("commState"), 0);
    message.bitCount = 168;
    EXPECT_EQ(MessageJson(message).at("commState"), 0) << "reached: a real zero";

    // Type 20 of one reservation: 40 + 30 bits and 2 spare.
    AisDataLinkManagement management{};
    management.type = 20;
    management.reservations[0] = AisSlotReservation{2182, 5, 7, 225};
    EXPECT_EQ(MessageJson(MessageOf(management, 72)).at("reservations").dump(),
              R"([{"offset":2182,"slots":5,"timeout":7,"increment":225},null,null,null])");
    EXPECT_EQ(MessageJson(MessageOf(management, 160)).at("reservations").at(1).dump(),
              R"({"offset":null,"slots":null,"timeout":null,"increment":0})")
        << "reached: 0 is not available but for the increment";

    // Type 5 of 310 bits: its destination is cut, its draught was sent.
    AisStaticVoyage voyage{};
    voyage.type = 5;
    voyage.draught = 6.5F;
    std::strncpy(voyage.destination, "KI", sizeof voyage.destination - 1);
    const Json object = MessageJson(MessageOf(voyage, 310));
    EXPECT_EQ(object.at("draught"), 6.5);
    EXPECT_EQ(object.at("destination"), "KI");
    EXPECT_TRUE(object.at("dte").is_null());
}

TEST(AisMessageJsonTest, BinaryDataIsTheWholeBytesReceived) {
    AisBinaryBroadcast broadcast{};
    broadcast.type = 8;
    broadcast.mmsi = 2190047;
    broadcast.dac = 1;
    broadcast.fi = 31;
    for (std::size_t i = 0; i < sizeof broadcast.data; ++i) {
        broadcast.data[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    broadcast.dataBits = 20;
    for (const JsonForm form : {JsonForm::Plain, JsonForm::Raw}) {
        const Json object = MessageJson(MessageOf(broadcast, 40 + 16 + 20), form);
        EXPECT_EQ(object.at("dac"), 1);
        EXPECT_EQ(object.at("fi"), 31);
        EXPECT_EQ(object.at("data"), "A0A1A2") << "the byte that holds the last four bits too";
        EXPECT_EQ(object.at("dataBits"), 20);
    }
    broadcast.dataBits = 0;
    const Json empty = MessageJson(MessageOf(broadcast, 40 + 12));
    EXPECT_EQ(empty.at("data"), "");
    EXPECT_TRUE(empty.at("fi").is_null()) << "the message ended inside it";
}

TEST(AisMessageJsonTest, TypeWithoutViewGivesOnlyTheType) {
    AisMessage message;
    message.Clear();
    message.bytes[0] = 28;
    EXPECT_EQ(MessageText(message), R"({"type":28})");
}

// Each member of `expected` in `ours`, numbers within a float's precision.
void ExpectMembers(const Json& ours, const Json& expected, const std::string& legend) {
    for (const auto& [key, value] : expected.items()) {
        ASSERT_TRUE(ours.contains(key)) << legend << ": no " << key << " in " << ours.dump();
        if (value.is_number_float()) {
            ASSERT_TRUE(ours.at(key).is_number()) << legend << ": " << key;
            EXPECT_NEAR(ours.at(key).get<double>(), value.get<double>(), 1e-5)
                << legend << ": " << key;
        } else {
            EXPECT_EQ(ours.at(key), value) << legend << ": " << key;
        }
    }
}

std::string Line(const std::string& body) {
    std::string line = test::Closed(body);
    line.resize(line.size() - 2);  // the log's lines come without CR LF
    return line;
}

// Real sentences through the sentence layer, as nmeadump reads them; the
// last line of a case gives the result and the members checked. Lines come
// from ../shared/corpus (gpsd-sample.aivdm, values checked there by hand or
// by an independent decoder); a case built from one says how.
TEST(AisMessageJsonTest, RealSentencesGiveTheirFields) {
    struct Case {
        const char* legend;
        std::vector<std::string> lines;
        const char* result;
        const char* reason;    // nullptr: no reason
        const char* expected;  // members of "ais"; nullptr: none
    };
    const Case cases[] = {
        {"type 26 broadcast, structured: data up to its communication state",
         {"!AIVDM,1,1,,B,JaL0mr5P000DtRDMddr@0?vF06iD,0*75"},
         "message_decoded",
         nullptr,
         R"({"type":26,"repeat":2,"mmsi":633353704,"addressed":0,"structured":1,)"
         R"("destination":null,"dac":384,"fi":0,"data":"0014F2251DB2CE9000FF9600",)"
         R"("dataBits":92,"commSelector":0,"commState":27732})"},
        {"type 26 broadcast, unstructured: the last data byte holds no state bits",
         {"!AIVDM,1,1,,A,J0@00@370>t0Lh3P0000200H:2rN92,4*14"},
         "message_decoded",
         nullptr,
         R"({"mmsi":16777280,"dac":null,"fi":null,"data":"C700EF007300E00000000800182820",)"
         R"("dataBits":116,"commSelector":1,"commState":433700})"},
        {"type 26 of 288 bits, addressed: its real payload split into two sentences here",
         {Line("!AIVDM,2,1,3,A,J1@@0IK70PGgT740000000000@,0"),
          Line("!AIVDM,2,2,3,A,000?D0ih1e00006JlPC9C3,0")},
         "message_decoded",
         nullptr,
         R"({"mmsi":84148325,"addressed":1,"structured":0,"destination":834699643,"spare":3,)"
         R"("dac":null,"data":"90710000000000000001000000F500C7006D00000019AD2040",)"
         R"("dataBits":196,"commSelector":1,"commState":300227})"},
        {"type 25 of 166 bits: a real 168-bit message sent here with 2 fill bits",
         {Line("!AIVDM,1,1,,A,I8IRGB40QPPa0:<HP::V=gwv0l48,2")},
         "message_decoded",
         nullptr,
         R"({"type":25,"mmsi":563648328,"addressed":0,"structured":1,"dac":2,"fi":6,)"
         R"("data":"082900A31880A2A636FFFE034108","dataBits":110})"},
        {"type 17 with a southern latitude (text after the check sum as received)",
         {"!AIVDM,1,1,1,A,A;wUJKU>io;WlWuwH`W1PpnuN<isf;5iHtOM1S6q?vsvNrNGOqLcr5mfD6t,2*51,"
          "d-127,S1378,t024436.00,T36.76385108,r09SCHA1,1272422678"},
         "message_decoded",
         nullptr,
         R"({"type":17,"mmsi":804870766,"longitude":134.448333,"latitude":-44.696667,)"
         R"("gnssType":31,"stationId":895,"zCount":3153,"sequence":1,"words":24,"health":1,)"
         R"("dataBits":232})"},
        {"type 1 of 163 bits: no communication state",
         {"!AIVDM,1,1,,A,13aIkM@P00PJ@qPNL=e@0?wJ28JO,5*63"},
         "message_decoded",
         nullptr,
         R"({"type":1,"mmsi":244740981,"rateOfTurn":null,"speedKnots":0.0,)"
         R"("longitude":5.737467,"latitude":53.199235,"courseTrue":0.0,"heading":null,)"
         R"("timeStamp":45,"manoeuvre":null,"raim":1,"commState":null})"},
        {"the same type 1 of 168 bits has it",
         {"!AIVDM,1,1,,A,13aIkM@P00PJ@qPNL=e@0?wJ28JO,0*66"},
         "message_decoded",
         nullptr,
         R"({"mmsi":244740981,"commState":34463})"},
        {"type 7 of 128 bits: the message ends 6 bits into its third destination",
         {"!AIVDM,1,1,,A,7IiQ4T`UjA9lC;b:M<MWE@,4*01"},
         "message_decoded",
         nullptr,
         R"({"type":7,"mmsi":655901842,"destination1":158483613,"sequence1":0,)"
         R"("destination2":321823389,"sequence2":0,"destination3":null,"sequence3":null,)"
         R"("destination4":null,"sequence4":null})"},
        {"an orphan second sentence, then a complete pair: the pair's message",
         {"!AIVDM,2,2,6,B,00000000000,2*21",
          "!AIVDM,2,1,2,A,542M92h00001@<7;?G0PD4i@R0<tqA8tj37>220o0h:2240Ht500000000000000,0*3C",
          "!AIVDM,2,2,2,A,0000002,2*24"},
         "message_decoded",
         nullptr,
         R"({"type":5,"mmsi":271010059,"imo":null,"callSign":"TCA2350",)"
         R"("shipName":"HEALTH CONTROL 13","shipType":55,)"
         R"("dimensions":{"toBow":6,"toStern":10,"toPort":2,"toStarboard":2},)"
         R"("eta":{"month":null,"day":null,"hour":null,"minute":null},"draught":2.0,)"
         R"("destination":null})"},
        {"6 fill bits: a real type 1 sent here with 6",
         {Line("!AIVDM,1,1,,A,13aIkM@P00PJ@qPNL=e@0?wJ28JO,6")},
         "payload_refused",
         "6 fill bits, more than 5",
         nullptr},
    };
    for (const Case& c : cases) {
        LineDump dump;
        Json object;
        long number = 0;
        for (const std::string& line : c.lines) {
            object = Parsed([&](JsonWriter& out) { dump.Dump(line, ++number, out); });
            if (number < static_cast<long>(c.lines.size())) {
                EXPECT_EQ(object.at("result"), "read_no_message") << c.legend << ": " << line;
            }
        }
        EXPECT_EQ(object.at("result"), c.result) << c.legend << ": " << object.dump();
        EXPECT_EQ(object.contains("reason"), c.reason != nullptr) << c.legend;
        if (c.reason != nullptr) {
            EXPECT_EQ(object.value("reason", ""), c.reason) << c.legend;
        }
        EXPECT_EQ(object.contains("ais"), c.expected != nullptr) << c.legend;
        if (c.expected != nullptr && object.contains("ais")) {
            ExpectMembers(object.at("ais"), Json::parse(c.expected), c.legend);
        }
    }
}

}  // namespace
}  // namespace tideload::nmeadump
