#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ais_json.h"
#include "json_text.h"

namespace tideload::nmeadump {
namespace {

Json MessageJson(const AisMessage& message) {
    return Parsed([&](JsonWriter& out) { WriteAisMessage(out, message, JsonForm::Plain); });
}

std::string MessageText(const AisMessage& message) {
    return Written([&](JsonWriter& out) { WriteAisMessage(out, message, JsonForm::Plain); });
}

template <class View>
AisMessage MessageOf(const View& view) {
    AisMessage message;
    message.Clear();
    std::memcpy(message.bytes, &view, sizeof view);
    return message;
}

TEST(AisMessageJsonTest, EveryHandledTypeHasAViewThatFitsTheRecord) {
    for (int type = 1; type <= 27; ++type) {
        AisMessage message;
        message.Clear();
        message.bytes[0] = static_cast<std::uint8_t>(type);
        const auto fields = AisViewFields(message);
        ASSERT_FALSE(fields.empty()) << "type " << type;
        EXPECT_STREQ(fields.front().name, "type");
        for (const FieldDesc& field : fields) {
            const std::size_t bytes = field.kind == FieldKind::Text || field.kind == FieldKind::Hex
                                          ? field.count
                                          : field.count * field.elementSize;
            EXPECT_LE(field.offset + bytes, kAisMessageSize)
                << "type " << type << " " << field.name;
        }
    }
}

TEST(AisMessageJsonTest, TypeTwentyFourAndTwentyFiveChooseTheirViewAsTheDecoderDoes) {
    struct Case {
        const char* legend;
        std::uint8_t type;
        std::uint8_t selector;  // part number or addressed flag
        const char* field;      // a field only the chosen view has
    };
    const Case cases[] = {
        {"type 24 part 0 is part A", 24, 0, "shipName"},
        {"type 24 part 1 is part B", 24, 1, "vendorId"},
        {"type 24 part 2 reads as part A", 24, 2, "shipName"},
        {"type 25 broadcast", 25, 0, "dac"},
        {"type 25 addressed", 25, 1, "destination"},
    };
    for (const Case& c : cases) {
        AisMessage message;
        message.Clear();
        message.bytes[0] = c.type;
        message.bytes[offsetof(AisStaticPartA, partNumber)] = c.selector;
        static_assert(offsetof(AisStaticPartA, partNumber) ==
                      offsetof(AisSingleSlotAddressed, addressed));
        const Json object = MessageJson(message);
        EXPECT_TRUE(object.contains(c.field)) << c.legend << ": " << object.dump();
    }
}

TEST(AisMessageJsonTest, PositionReportFieldsByName) {
    AisPositionReport report{};
    report.type = 3;
    report.mmsi = 211000001;
    report.navStatus = 5;
    report.rot = 9999.0F;
    report.sog = 10.2F;
    report.lon = -3.25F;
    report.lat = 54.1F;
    report.heading = 511;
    report.commState = 0x1234;
    EXPECT_EQ(MessageText(MessageOf(report)),
              R"({"type":3,"repeat":0,"mmsi":211000001,"navStatus":5,"rot":9999.0,"sog":10.2,)"
              R"("accuracy":0,"lon":-3.25,"lat":54.1,"cog":0.0,"heading":511,"timeStamp":0,)"
              R"("regional":0,"spare":0,"raim":0,"commState":4660})");
}

TEST(AisMessageJsonTest, BinaryBroadcastDataIsTheWholeBytesReceived) {
    AisBinaryBroadcast broadcast{};
    broadcast.type = 8;
    broadcast.mmsi = 2190047;
    for (std::size_t i = 0; i < sizeof broadcast.data; ++i) {
        broadcast.data[i] = static_cast<std::uint8_t>(0xA0 + i);
    }
    broadcast.binaryBits = 20;
    const Json object = MessageJson(MessageOf(broadcast));
    EXPECT_EQ(object.at("data"), "A0A1A2") << "the byte that holds the last four bits too";
    EXPECT_EQ(object.at("binaryBits"), 20);
}

TEST(AisMessageJsonTest, DataLinkReservationsAreObjects) {
    AisDataLinkManagement management{};
    management.type = 20;
    management.reservations[1] = AisSlotReservation{100, 2, 7, 225};
    const Json object = MessageJson(MessageOf(management));
    EXPECT_EQ(object.at("reservations").at(1).dump(),
              R"({"offset":100,"slots":2,"timeout":7,"increment":225})");
    EXPECT_EQ(object.at("reservations").size(), 4U);
}

TEST(AisMessageJsonTest, TypeWithoutViewGivesOnlyTheType) {
    AisMessage message;
    message.Clear();
    message.bytes[0] = 28;
    EXPECT_EQ(MessageText(message), R"({"type":28})");
}

}  // namespace
}  // namespace tideload::nmeadump
