#include "ais/message_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "ais/read_bits.h"
#include "payload_builder.h"

namespace tideload {
namespace {

using test::BitWriter;

constexpr std::int32_t kRawLon181 = 181 * 600000;
constexpr std::int32_t kRawLat91 = 91 * 600000;

struct PositionFields {
    std::uint32_t type = 1;
    std::uint32_t mmsi = 244670316;
    std::uint32_t navStatus = 7;
    std::uint32_t rot = 128;
    std::uint32_t sog = 123;
    std::uint32_t accuracy = 1;
    std::int32_t lon = kRawLon181;
    std::int32_t lat = kRawLat91;
    std::uint32_t cog = 3600;
    std::uint32_t heading = 511;
    std::uint32_t timeStamp = 42;
    std::uint32_t manoeuvre = 2;
    std::uint32_t raim = 1;
    std::uint32_t commState = 0x5A5A5;
};

BitWriter PositionReport(const PositionFields& f) {
    BitWriter w;
    w.Put(f.type, 6).Put(3, 2).Put(f.mmsi, 30).Put(f.navStatus, 4).Put(f.rot, 8).Put(f.sog, 10);
    w.Put(f.accuracy, 1).PutSigned(f.lon, 28).PutSigned(f.lat, 27).Put(f.cog, 12);
    w.Put(f.heading, 9).Put(f.timeStamp, 6).Put(f.manoeuvre, 2).Put(0, 3).Put(f.raim, 1);
    w.Put(f.commState, 19);
    return w;
}

struct Decoded {
    bool ok;
    AisMessage message;
};

Decoded Decode(const PayloadBits& bits) {
    Decoded result{};
    result.message.Clear();
    result.ok = DecodeAisMessage(bits, result.message);
    return result;
}

AisPositionReport DecodePosition(const PositionFields& fields) {
    const Decoded decoded = Decode(PositionReport(fields).Bits());
    EXPECT_TRUE(decoded.ok);
    return decoded.message.As<AisPositionReport>();
}

TEST(ReadBits, TakesFieldsAcrossByteBoundariesMostSignificantBitFirst) {
    PayloadBits bits{};
    const std::uint8_t pattern[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x12, 0x34, 0x56};
    std::memcpy(bits.data, pattern, sizeof pattern);
    constexpr std::uint16_t kLastByte = kPayloadBitsBytes - 1;
    constexpr std::uint16_t kAreaBits = kPayloadBitsBytes * 8;
    bits.data[kLastByte - 7] = 0x81;
    bits.data[kLastByte] = 0xA5;
    bits.bitCount = kAreaBits;
    struct Case {
        const char* legend;
        std::uint16_t offset;
        int width;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"first six bits", 0, 6, 0x37},
        {"single bit", 1, 1, 1},
        {"inside one byte", 3, 4, 0xF},
        {"32 bits aligned", 0, 32, 0xDEADBEEF},
        {"32 bits from bit 7 span five bytes", 7, 32, 0x56DF7789},
        {"30 bits from bit 12", 12, 30, 0x36FBBC48},
        {"last eight whole bytes", kAreaBits - 64, 32, 0x81000000},
        {"inside the last eight bytes", kAreaBits - 60, 8, 0x10},
        {"last byte of the data area", kAreaBits - 8, 8, 0xA5},
        {"past the data area reads zero", kAreaBits - 4, 12, 0x500},
        {"far past the end", 60000, 32, 0},
        {"width 0 gives 0", 0, 0, 0},
        {"width 33 gives 0", 0, 33, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadBits(bits, c.offset, c.width), c.expected) << c.legend;
    }
}

TEST(DecodeAisMessage, PositionReportFieldsInTableOrder) {
    PositionFields fields;
    fields.lon = -(123 * 600000 + 237230);
    fields.lat = 48 * 600000 + 228980;
    fields.cog = 2240;
    fields.heading = 215;
    const AisPositionReport r = DecodePosition(fields);
    EXPECT_EQ(+r.type, 1);
    EXPECT_EQ(+r.repeat, 3);
    EXPECT_EQ(+r.mmsi, 244670316U);
    EXPECT_EQ(+r.navStatus, 7);
    EXPECT_FLOAT_EQ(+r.rot, 9999.0F);
    EXPECT_FLOAT_EQ(+r.sog, 12.3F);
    EXPECT_EQ(+r.accuracy, 1);
    EXPECT_NEAR(+r.lon, -123.395383, 1e-5);
    EXPECT_NEAR(+r.lat, 48.381633, 1e-5);
    EXPECT_FLOAT_EQ(+r.cog, 224.0F);
    EXPECT_EQ(+r.heading, 215);
    EXPECT_EQ(+r.timeStamp, 42);
    EXPECT_EQ(+r.manoeuvre, 2);
    EXPECT_EQ(+r.spare, 0);
    EXPECT_EQ(+r.raim, 1);
    EXPECT_EQ(+r.commState, 0x5A5A5U);
}

TEST(DecodeAisMessage, RateOfTurnConversion) {
    struct Case {
        std::uint32_t raw;
        float expected;
    };
    const Case cases[] = {
        {128, 9999.0F},  {127, 1001.0F}, {129, -1001.0F}, {10, 4.4640F},
        {246, -4.4640F}, {0, 0.0F},      {1, 0.04464F},   {126, 708.709F},
    };
    for (const Case& c : cases) {
        PositionFields fields;
        fields.rot = c.raw;
        EXPECT_NEAR(DecodePosition(fields).rot, c.expected, 0.005) << "raw " << c.raw;
    }
}

TEST(DecodeAisMessage, HeadingAbove359BecomesNotAvailable) {
    const std::pair<std::uint32_t, std::uint16_t> cases[] = {{0, 0},     {359, 359}, {360, 511},
                                                             {400, 511}, {510, 511}, {511, 511}};
    for (const auto& [raw, expected] : cases) {
        PositionFields fields;
        fields.heading = raw;
        EXPECT_EQ(DecodePosition(fields).heading, expected) << "raw " << raw;
    }
}

TEST(DecodeAisMessage, ScaledSpeedCourseAndSignedDegrees) {
    PositionFields fields;
    fields.sog = 1023;
    fields.cog = 3600;
    AisPositionReport r = DecodePosition(fields);
    EXPECT_FLOAT_EQ(+r.sog, 102.3F);
    EXPECT_FLOAT_EQ(+r.cog, 360.0F);
    EXPECT_FLOAT_EQ(+r.lon, 181.0F);
    EXPECT_FLOAT_EQ(+r.lat, 91.0F);

    fields.lat = -(33 * 600000 + 30000);  // bit 26 set: southern
    fields.lon = -(70 * 600000);
    r = DecodePosition(fields);
    EXPECT_NEAR(+r.lat, -33.05, 1e-5);
    EXPECT_NEAR(+r.lon, -70.0, 1e-5);
}

TEST(DecodeAisMessage, ShortMessageStopsAtFirstFieldThatDoesNotFit) {
    PositionFields fields;
    fields.lon = 10 * 600000;
    fields.lat = 20 * 600000;
    BitWriter full = PositionReport(fields);
    PayloadBits bits = full.Bits();
    bits.bitCount = 100;  // ends inside the latitude (bits 89 to 115)
    const Decoded decoded = Decode(bits);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.message.bitCount, 100) << "the length tells unreached fields from zeros";
    const auto r = decoded.message.As<AisPositionReport>();
    EXPECT_EQ(+r.mmsi, 244670316U);
    EXPECT_FLOAT_EQ(+r.sog, 12.3F);
    EXPECT_NEAR(+r.lon, 10.0, 1e-5);
    EXPECT_EQ(+r.lat, 0.0F);
    EXPECT_EQ(+r.cog, 0.0F);
    EXPECT_EQ(+r.heading, 0);
    EXPECT_EQ(+r.commState, 0U);
}

TEST(DecodeAisMessage, TextTheMessageEndsInsideKeepsItsWholeCharacters) {
    BitWriter w;
    w.Put(21, 6).Put(0, 2).Put(123456789, 30).Put(20, 5).PutText("CHINA ROSE MURPHY EX", 20);
    w.Put(0, 1).PutSigned(0, 28).PutSigned(0, 27).Put(0, 30).Put(1, 4).Put(50, 6);
    w.Put(0, 13);                  // offPosition, regional, raim, virtual, assigned, spare
    w.PutText("PRESS ALERT", 11);  // 66 of the name extension's 84 bits
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisAidToNavigation>();
    EXPECT_STREQ(m.aidName, "CHINA ROSE MURPHY EX");
    EXPECT_STREQ(m.nameExtension, "PRESS ALERT");
}

TEST(DecodeAisMessage, TypesOutsideOneToTwentySevenAnswerFalse) {
    for (const std::uint32_t type : {0U, 28U, 63U}) {
        BitWriter w;
        w.Put(type, 6).Put(0, 2).Put(123456789, 30).Put(0xFFFFFFFF, 32).Put(0xFFFFFFFF, 32);
        const Decoded decoded = Decode(w.Bits());
        EXPECT_FALSE(decoded.ok) << "type " << type;
        EXPECT_EQ(+decoded.message.bytes[0], type);
        for (std::size_t i = 1; i < kAisMessageSize; ++i) {
            ASSERT_EQ(decoded.message.bytes[i], 0) << "type " << type << " byte " << i;
        }
    }
}

TEST(DecodeAisMessage, TextKeepsPaddingCharacters) {
    BitWriter w;
    w.Put(5, 6).Put(0, 2).Put(351759000, 30).Put(0, 2).Put(9134270, 30).PutText("3FOF8", 7);
    w.Put(1, 6).Put(2, 6).Put(3, 6);
    for (int i = 0; i < 17; ++i) {
        w.Put(0, 6);
    }
    w.Put(70, 8).Put(0, 30).Put(1, 4).Put(0, 20).Put(122, 8).PutText("NEW YORK", 20).Put(0, 2);
    ASSERT_EQ(w.Size(), 424);
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto v = decoded.message.As<AisStaticVoyage>();
    EXPECT_STREQ(v.shipName, "ABC@@@@@@@@@@@@@@@@@");
    EXPECT_STREQ(v.callSign, "3FOF8@@");
    EXPECT_STREQ(v.destination, "NEW YORK@@@@@@@@@@@@");
    EXPECT_FLOAT_EQ(+v.draught, 12.2F);
    EXPECT_EQ(+v.shipType, 70);
}

TEST(DecodeAisMessage, SixBitCharactersMapToTheirCodes) {
    BitWriter w;
    w.Put(14, 6).Put(0, 2).Put(1, 30).Put(0, 2);
    for (std::uint32_t v = 0; v < 64; ++v) {
        w.Put(v, 6);
    }
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisSafetyBroadcast>();
    ASSERT_EQ(std::strlen(m.text), 64U);
    for (int v = 0; v < 64; ++v) {
        EXPECT_EQ(static_cast<unsigned char>(m.text[v]), v < 32 ? v + 64 : v) << "value " << v;
    }
}

TEST(DecodeAisMessage, TextRestRoundsDownToWholeCharacters) {
    BitWriter w;
    w.Put(14, 6).Put(0, 2).Put(311764000, 30).Put(0, 2).PutText("TES", 3).Put(3, 2);
    ASSERT_EQ(w.Size(), 40 + 20);
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    EXPECT_STREQ(decoded.message.As<AisSafetyBroadcast>().text, "TES");
}

TEST(DecodeAisMessage, Type24PartNumberChoosesTheTable) {
    BitWriter partA;
    partA.Put(24, 6).Put(0, 2).Put(271041815, 30).Put(0, 2).PutText("PROGUY", 20);
    Decoded decoded = Decode(partA.Bits());
    ASSERT_TRUE(decoded.ok);
    EXPECT_STREQ(decoded.message.As<AisStaticPartA>().shipName, "PROGUY@@@@@@@@@@@@@@");

    BitWriter partB;
    partB.Put(24, 6).Put(0, 2).Put(271041815, 30).Put(1, 2).Put(60, 8).PutText("1D00014", 7);
    partB.PutText("TC6163", 7).Put((1U << 21) | (15U << 12) | 5U, 30).Put(0, 6);
    decoded = Decode(partB.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto b = decoded.message.As<AisStaticPartB>();
    EXPECT_EQ(+b.partNumber, 1);
    EXPECT_EQ(+b.shipType, 60);
    EXPECT_STREQ(b.vendorId, "1D00014");
    EXPECT_STREQ(b.callSign, "TC6163@");
    EXPECT_EQ(+b.dimensions, (1U << 21) | (15U << 12) | 5U);
}

// Types 25 and 26 by their two flags: the destination with its 2 spare bits
// when addressed, the application identifier when structured, data to the
// end (type 26: to its communication state, the last 20 bits).
TEST(DecodeAisMessage, SlotBinaryLayoutsFollowTheirFlags) {
    struct Case {
        const char* legend;
        std::uint32_t type;
        std::uint32_t addressed;
        std::uint32_t structured;
        int dataBits;
        std::uint32_t destination;
        std::uint16_t dac;
        std::uint8_t fi;
        std::uint8_t firstByte;
        std::uint32_t commState;
    };
    const Case cases[] = {
        {"25 broadcast, unstructured: data from bit 40", 25, 0, 0, 128, 0, 0, 0, 0xA5, 0},
        {"25 broadcast, structured", 25, 0, 1, 112, 0, 2, 6, 0xA5, 0},
        {"25 addressed, unstructured: spare bits before the data", 25, 1, 0, 96, 134218384, 0, 0,
         0xA5, 0},
        {"25 addressed, structured", 25, 1, 1, 80, 134218384, 0x3FF, 0x3F, 0xA5, 0},
        {"25 of 100 bits keeps its data", 25, 0, 1, 44, 0, 2, 6, 0xA5, 0},
        {"26 broadcast: the state is not data", 26, 0, 0, 108, 0, 0, 0, 0xA5, 0x4ABCD},
        {"26 addressed, structured", 26, 1, 1, 60, 838351848, 368, 35, 0xA5, 0x4ABCD},
        {"26 of two slots", 26, 0, 1, 368, 0, 1, 31, 0xA5, 0x4ABCD},
    };
    for (const Case& c : cases) {
        BitWriter w;
        w.Put(c.type, 6).Put(1, 2).Put(563648328, 30).Put(c.addressed, 1).Put(c.structured, 1);
        if (c.addressed == 1) {
            w.Put(c.destination, 30).Put(3, 2);
        }
        if (c.structured == 1) {
            w.Put(c.dac, 10).Put(c.fi, 6);
        }
        w.Put(0xA5, 8);
        for (int i = 8; i < c.dataBits; ++i) {
            w.Put(1, 1);
        }
        if (c.type == 26) {
            w.Put(1, 1).Put(c.commState, 19);
        }
        const Decoded decoded = Decode(w.Bits());
        ASSERT_TRUE(decoded.ok) << c.legend;
        const auto m = decoded.message.As<AisSlotBinary>();
        EXPECT_EQ(+m.addressed, c.addressed) << c.legend;
        EXPECT_EQ(+m.structured, c.structured) << c.legend;
        EXPECT_EQ(+m.destination, c.destination) << c.legend;
        EXPECT_EQ(+m.spare, c.addressed == 1 ? 3 : 0) << c.legend;
        EXPECT_EQ(+m.dac, c.dac) << c.legend;
        EXPECT_EQ(+m.fi, c.fi) << c.legend;
        EXPECT_EQ(+m.dataBits, c.dataBits) << c.legend;
        EXPECT_EQ(+m.data[0], c.firstByte) << c.legend;
        const int last = (c.dataBits - 1) / 8;
        const int used = c.dataBits - 8 * last;
        EXPECT_EQ(+m.data[last], 0xFF & (0xFF00 >> used)) << c.legend << ": bits past the data";
        EXPECT_EQ(+m.data[last + 1], 0) << c.legend;
        EXPECT_EQ(+m.commSelector, c.type == 26 ? 1 : 0) << c.legend;
        EXPECT_EQ(+m.commState, c.commState) << c.legend;
        EXPECT_EQ(decoded.message.bitCount, w.Size()) << c.legend;
    }
}

// Type 26 shorter than its header and state: nothing tells data from
// state, so the bits stay data and no state is read.
TEST(DecodeAisMessage, Type26TooShortForItsStateKeepsTheBitsAsData) {
    BitWriter w;
    w.Put(26, 6).Put(0, 2).Put(16777280, 30).Put(0, 1).Put(0, 1).Put(0xFFFF, 16);
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisSlotBinary>();
    EXPECT_EQ(+m.dataBits, 16);
    EXPECT_EQ(+m.data[1], 0xFF);
    EXPECT_EQ(+m.commState, 0U);
    EXPECT_FALSE(AisHoldsCommState(decoded.message));
}

TEST(DecodeAisMessage, Type24PartBOfAnAuxiliaryCraftCarriesItsMotherShip) {
    for (const std::uint32_t mmsi : {271041815U, 982710418U}) {
        BitWriter w;
        w.Put(24, 6).Put(0, 2).Put(mmsi, 30).Put(1, 2).Put(60, 8).PutText("1D00014", 7);
        w.PutText("TC6163", 7).Put(271041815, 30).Put(3, 4).Put(0, 2);
        const Decoded decoded = Decode(w.Bits());
        ASSERT_TRUE(decoded.ok);
        const auto b = decoded.message.As<AisStaticPartB>();
        const bool auxiliary = mmsi / 10000000 == 98;
        EXPECT_EQ(+b.dimensions, auxiliary ? 0U : 271041815U) << mmsi;
        EXPECT_EQ(+b.mothershipMmsi, auxiliary ? 271041815U : 0U) << mmsi;
        EXPECT_EQ(+b.epfd, 3) << mmsi;
    }
}

TEST(DecodeAisMessage, LongRangeBroadcastFields) {
    BitWriter w;
    w.Put(27, 6).Put(3, 2).Put(206914217, 30).Put(1, 1).Put(0, 1).Put(5, 4);
    w.PutSigned(82214, 18).PutSigned(-2904, 17).Put(57, 6).Put(167, 9).Put(0, 1).Put(0, 1);
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisLongRangeBroadcast>();
    EXPECT_EQ(+m.repeat, 3);
    EXPECT_EQ(+m.mmsi, 206914217U);
    EXPECT_EQ(+m.accuracy, 1);
    EXPECT_EQ(+m.navStatus, 5);
    EXPECT_FLOAT_EQ(m.lon, 137.02333F) << "tenths of a minute";
    EXPECT_FLOAT_EQ(m.lat, -4.84F);
    EXPECT_EQ(+m.sog, 57);
    EXPECT_EQ(+m.cog, 167);
    EXPECT_EQ(+m.gnss, 0);
}

BitWriter Type8(int dataBits) {
    BitWriter w;
    w.Put(8, 6).Put(0, 2).Put(366999712, 30).Put(0, 2);
    for (int i = 0; i < dataBits; ++i) {
        w.Put(static_cast<std::uint32_t>(i % 3 == 0), 1);
    }
    return w;
}

// The application identifier (16 bits) comes first, the data after it.
TEST(DecodeAisMessage, BinaryDataTakesTheRestOfTheMessage) {
    Decoded decoded = Decode(Type8(16 + 120).Bits());
    ASSERT_TRUE(decoded.ok);
    auto m = decoded.message.As<AisBinaryBroadcast>();
    EXPECT_EQ(+m.dac, 0x249);  // 1001 0010 01
    EXPECT_EQ(+m.fi, 0x09);    // 00 1001
    EXPECT_EQ(+m.dataBits, 120);
    EXPECT_EQ(+m.data[0], 0x24);   // data bit 0 is bit 16 of the pattern: 0010 0100
    EXPECT_EQ(+m.data[14], 0x49);  // 0100 1001
    EXPECT_EQ(+m.data[15], 0);

    // 170 bits: 114 bits of data, the 15th byte holds the last two.
    decoded = Decode(Type8(16 + 114).Bits());
    ASSERT_TRUE(decoded.ok);
    m = decoded.message.As<AisBinaryBroadcast>();
    EXPECT_EQ(+m.dataBits, 114) << "the two bits past the last whole byte count";
    EXPECT_EQ(+m.data[14], 0x40);  // bits 128, 129 of the pattern: 0, 1
    EXPECT_EQ(+m.data[15], 0);
}

// A message that ends inside the application identifier has no data.
TEST(DecodeAisMessage, BinaryMessageShorterThanItsIdentifierHasNoData) {
    const Decoded decoded = Decode(Type8(14).Bits());
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisBinaryBroadcast>();
    EXPECT_EQ(+m.dac, 0x249);
    EXPECT_EQ(+m.fi, 0) << "two bits short of the function identifier";
    EXPECT_EQ(+m.dataBits, 0);
    EXPECT_EQ(+m.data[0], 0);
}

TEST(DecodeAisMessage, BinaryAddressedKeepsItsHeader) {
    BitWriter w;
    w.Put(6, 6).Put(1, 2).Put(150834090, 30).Put(3, 2).Put(313240222, 30).Put(0, 1).Put(0, 1);
    w.Put(669, 10).Put(11, 6).Put(0xEB2F118F, 32).Put(0x7FF1, 16);
    const Decoded decoded = Decode(w.Bits());
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisBinaryAddressed>();
    EXPECT_EQ(+m.sequence, 3);
    EXPECT_EQ(+m.destination, 313240222U);
    EXPECT_EQ(+m.dac, 669);
    EXPECT_EQ(+m.fi, 11);
    EXPECT_EQ(+m.dataBits, 48);
    EXPECT_EQ(+m.data[0], 0xEB);
    EXPECT_EQ(+m.data[5], 0xF1);
}

// The data and text areas hold what 168 characters carry. A longer payload
// (the sentence layer keeps messages of up to nine sentences) or a bitCount
// beyond the data area refuses the message instead of cutting its tail, and
// never writes past the areas: such a write would land inside the record,
// where no memory checker sees it.
TEST(DecodeAisMessage, PayloadPastItsAreaIsRefusedWithoutWritingPastIt) {
    struct Case {
        const char* legend;
        std::uint32_t type;
        std::size_t recordEnd;   // nothing is written past it
        std::size_t areaAt;      // the data or text area
        std::size_t dataBitsAt;  // 0 for a text
        std::size_t fullLength;  // bits of data, or characters, of a 1008-bit message
        std::uint16_t longest;   // bits of the longest message whose data fits the area
    };
    // The payload is all ones: types 25 and 26 are addressed and structured.
    const Case cases[] = {
        {"type 6 data", 6, sizeof(AisBinaryAddressed), offsetof(AisBinaryAddressed, data),
         offsetof(AisBinaryAddressed, dataBits), kAisType6DataBytes * 8, 1008},
        {"type 8 data", 8, sizeof(AisBinaryBroadcast), offsetof(AisBinaryBroadcast, data),
         offsetof(AisBinaryBroadcast, dataBits), kAisType8DataBytes * 8, 1008},
        {"type 12 text", 12, sizeof(AisSafetyAddressed), offsetof(AisSafetyAddressed, text), 0, 156,
         1008},
        {"type 14 text", 14, sizeof(AisSafetyBroadcast), offsetof(AisSafetyBroadcast, text), 0, 161,
         1008},
        {"type 17 data", 17, sizeof(AisGnssBroadcast), offsetof(AisGnssBroadcast, data),
         offsetof(AisGnssBroadcast, dataBits), kAisType17DataBytes * 8, 1008},
        {"type 25 data", 25, offsetof(AisSlotBinary, commSelector), offsetof(AisSlotBinary, data),
         offsetof(AisSlotBinary, dataBits), 1008 - 88, 1008},
        // The communication state after the data leaves it room for 20 bits
        // more.
        {"type 26 data", 26, sizeof(AisSlotBinary), offsetof(AisSlotBinary, data),
         offsetof(AisSlotBinary, dataBits), 1008 - 88 - 20, 1028},
    };
    for (const Case& c : cases) {
        for (const std::uint16_t bitCount :
             {std::uint16_t{kAisMaxMessageBits}, std::uint16_t{1016}, std::uint16_t{65535}}) {
            PayloadBits bits{};
            std::memset(bits.data, 0xFF, sizeof bits.data);
            bits.data[0] = static_cast<std::uint8_t>(c.type << 2 | 1);
            bits.bitCount = bitCount;
            const Decoded decoded = Decode(bits);
            ASSERT_EQ(decoded.ok, bitCount <= c.longest)
                << c.legend << " of " << bitCount << " bits";
            const std::uint8_t* bytes = decoded.message.bytes;
            for (std::size_t i = c.recordEnd; i < kAisMessageSize; ++i) {
                ASSERT_EQ(bytes[i], 0) << c.legend << " byte " << i;
            }
            if (bitCount != kAisMaxMessageBits) {
                continue;
            }
            if (c.dataBitsAt != 0) {
                std::uint16_t length = 0;
                std::memcpy(&length, bytes + c.dataBitsAt, sizeof length);
                EXPECT_EQ(length, c.fullLength) << c.legend;
                const std::size_t last = c.areaAt + (c.fullLength - 1) / 8;
                EXPECT_EQ(bytes[last], c.fullLength % 8 == 0 ? 0xFF : 0xF0) << c.legend;
                if (last + 1 < c.dataBitsAt) {
                    EXPECT_EQ(bytes[last + 1], 0) << c.legend;
                }
            } else {
                const char* text = reinterpret_cast<const char*>(bytes + c.areaAt);
                EXPECT_EQ(std::strlen(text), c.fullLength) << c.legend;
            }
        }
    }
}

TEST(DecodeAisMessage, Type22DestinationsOnlyWhenAddressed) {
    for (const std::uint32_t addressedFlag : {0U, 1U}) {
        BitWriter w;
        w.Put(22, 6)
            .Put(1, 2)
            .Put(17419965, 30)
            .Put(0, 2)
            .Put(3584, 12)
            .Put(8, 12)
            .Put(1, 4)
            .Put(1, 1);
        w.Put(28144881, 30).Put(0, 5).Put(268435519, 30).Put(0, 5);
        w.Put(addressedFlag, 1).Put(0, 1).Put(0, 1).Put(4, 3).Put(0, 23);
        ASSERT_EQ(w.Size(), 168);
        const Decoded decoded = Decode(w.Bits());
        ASSERT_TRUE(decoded.ok);
        const auto m = decoded.message.As<AisChannelManagement>();
        EXPECT_EQ(+m.channelA, 3584);
        EXPECT_EQ(+m.channelB, 8);
        EXPECT_EQ(+m.addressed, addressedFlag);
        EXPECT_EQ(+m.zoneSize, 4);
        // Addressed, the bits of the corners are the destinations.
        const bool addressed = addressedFlag == 1;
        EXPECT_EQ(+m.destination1, addressed ? 28144881U : 0U);
        EXPECT_EQ(+m.destination2, addressed ? 268435519U : 0U);
        EXPECT_NEAR(+m.lonNE, addressed ? 0.0 : (28144881 >> 12) / 600.0, 1e-5);
        EXPECT_NEAR(+m.latSW, addressed ? 0.0 : (268435519 & 0xFFF) * 32 / 600.0, 1e-5);
    }
}

// The addressed flag lies at bit 139; a shorter message has no flag, and the
// bits after its end are not data even when the buffer holds ones there.
TEST(DecodeAisMessage, ShortType22HasNoDestinations) {
    BitWriter w;
    w.Put(22, 6)
        .Put(0, 2)
        .Put(3160048, 30)
        .Put(0, 2)
        .Put(2087, 12)
        .Put(2088, 12)
        .Put(0, 4)
        .Put(0, 1);
    w.Put(0x3FFFFFFF, 30).Put(0, 5).Put(0x3FFFFFFF, 30).Put(0, 5).Put(1, 1);
    PayloadBits bits = w.Bits();
    bits.bitCount = 139;
    const Decoded decoded = Decode(bits);
    ASSERT_TRUE(decoded.ok);
    const auto m = decoded.message.As<AisChannelManagement>();
    EXPECT_EQ(+m.channelB, 2088);
    EXPECT_EQ(+m.addressed, 0);
    EXPECT_EQ(+m.destination1, 0U);
    EXPECT_EQ(+m.destination2, 0U);
    EXPECT_NEAR(+m.lonNE, 0x3FFFF / 600.0 - 0x40000 / 600.0, 1e-5) << "decoded as a corner";
}

TEST(DecodeAisFields, UnknownKindFails) {
    const AisFieldDesc fields[] = {{6, kAisU8, 1.0F}, {8, 3, 1.0F}};
    const AisFieldTable table{2, fields};
    BitWriter w;
    w.Put(1, 6).Put(0xFF, 8);
    AisMessage message{};
    std::uint16_t dataBits = 0;
    EXPECT_FALSE(DecodeAisFields(table, w.Bits(), message, dataBits));
}

// Real traffic with values checked by hand in the file's comments.
class GpsdSample : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string path = std::string(TIDELOAD_CORPUS) + "/gpsd-sample.aivdm";
        if (!std::filesystem::exists(path)) {
            GTEST_SKIP() << "corpus file absent: " << path;
        }
        for (const test::CorpusMessage& m : test::ReadCorpusMessages(path)) {
            PayloadBits bits{};
            if (!test::UnpackArmoured(m.payload, m.fillBits, bits)) {
                continue;
            }
            Decoded decoded = Decode(bits);
            decoded_.push_back({m.firstSentence, decoded.ok, decoded.message});
        }
    }

    struct Entry {
        std::string sentence;
        bool ok;
        AisMessage message;
    };

    // The first decoded message of that type and MMSI.
    const AisMessage& Find(std::uint8_t type, std::uint32_t mmsi) {
        for (const Entry& e : decoded_) {
            std::uint32_t m = 0;
            std::memcpy(&m, e.message.bytes + 2, sizeof m);
            if (e.ok && e.message.Type() == type && m == mmsi) {
                return e.message;
            }
        }
        ADD_FAILURE() << "no type " << int{type} << " message from " << mmsi;
        static const AisMessage kEmpty{};
        return kEmpty;
    }

    std::vector<Entry> decoded_;
};

TEST_F(GpsdSample, EveryTypeOneToTwentySevenDecodesAndOthersAreRefused) {
    ASSERT_GT(decoded_.size(), 100U);
    int typesSeen = 0;
    bool seen[64] = {};
    for (const Entry& e : decoded_) {
        const int type = e.message.Type();
        EXPECT_EQ(e.ok, type >= 1 && type <= 27) << e.sentence;
        if (!seen[type]) {
            seen[type] = true;
            ++typesSeen;
        }
    }
    EXPECT_GE(typesSeen, 27);
}

TEST_F(GpsdSample, PositionReports) {
    struct Case {
        std::uint8_t type;
        std::uint32_t mmsi;
        std::uint8_t navStatus;
        float rot, sog, lon, lat, cog;
        std::uint16_t heading;
    };
    const Case cases[] = {
        {1, 371798000, 0, -1001.0F, 12.3F, -123.395383F, 48.381633F, 224.0F, 215},
        {1, 440348000, 0, 9999.0F, 0.0F, -70.758200F, 43.080150F, 93.4F, 511},
        {2, 356302000, 0, 1001.0F, 13.9F, -71.626143F, 40.392358F, 87.7F, 91},
        {3, 563808000, 5, 0.0F, 0.0F, -76.327533F, 36.910000F, 252.0F, 352},
    };
    for (const Case& c : cases) {
        const auto r = Find(c.type, c.mmsi).As<AisPositionReport>();
        EXPECT_EQ(+r.navStatus, c.navStatus) << c.mmsi;
        EXPECT_FLOAT_EQ(+r.rot, c.rot) << c.mmsi;
        EXPECT_NEAR(+r.sog, c.sog, 1e-4) << c.mmsi;
        EXPECT_NEAR(+r.lon, c.lon, 2e-5) << c.mmsi;
        EXPECT_NEAR(+r.lat, c.lat, 2e-5) << c.mmsi;
        EXPECT_NEAR(+r.cog, c.cog, 1e-4) << c.mmsi;
        EXPECT_EQ(+r.heading, c.heading) << c.mmsi;
    }
}

TEST_F(GpsdSample, BaseStationAndStaticVoyage) {
    const auto base = Find(4, 3669702).As<AisBaseStationReport>();
    EXPECT_EQ(+base.year, 2007);
    EXPECT_EQ(+base.month, 5);
    EXPECT_EQ(+base.day, 14);
    EXPECT_EQ(+base.hour, 19);
    EXPECT_EQ(+base.minute, 57);
    EXPECT_EQ(+base.second, 39);
    EXPECT_NEAR(+base.lon, -76.352362, 2e-5);
    EXPECT_NEAR(+base.lat, 36.883767, 2e-5);
    EXPECT_EQ(+base.epfd, 7);

    const auto voyage = Find(5, 351759000).As<AisStaticVoyage>();
    EXPECT_EQ(+voyage.imo, 9134270U);
    EXPECT_EQ(std::string(voyage.callSign).substr(0, 5), "3FOF8");
    EXPECT_EQ(std::string(voyage.shipName).substr(0, 11), "EVER DIADEM");
    EXPECT_EQ(+voyage.shipType, 70);
    EXPECT_EQ(+voyage.dimensions, (225U << 21) | (70U << 12) | (1U << 6) | 31U);
    EXPECT_EQ(+voyage.epfd, 1);
    EXPECT_EQ(+voyage.eta, (5U << 16) | (15U << 11) | (14U << 6));
    EXPECT_NEAR(+voyage.draught, 12.2, 1e-5);
    EXPECT_EQ(std::string(voyage.destination).substr(0, 8), "NEW YORK");
}

TEST_F(GpsdSample, SarAircraftAndClassB) {
    const auto sar = Find(9, 111232511).As<AisSarAircraft>();
    EXPECT_EQ(+sar.altitude, 303);
    EXPECT_FLOAT_EQ(+sar.sog, 42.0F);
    EXPECT_NEAR(+sar.lon, -6.278843, 2e-5);
    EXPECT_NEAR(+sar.lat, 58.144, 2e-5);
    EXPECT_NEAR(+sar.cog, 154.5, 1e-4);
    EXPECT_EQ(+sar.dte, 1);

    const auto b = Find(18, 368161000).As<AisClassBPosition>();
    EXPECT_NEAR(+b.sog, 5.1, 1e-5);
    EXPECT_EQ(+b.accuracy, 1);
    EXPECT_NEAR(+b.lon, -72.233848, 2e-5);
    EXPECT_NEAR(+b.lat, 39.480925, 2e-5);
    EXPECT_NEAR(+b.cog, 34.9, 1e-4);
    EXPECT_EQ(+b.heading, 511);
    EXPECT_EQ(+b.csUnit, 1);
    EXPECT_EQ(+b.display, 0);
    EXPECT_EQ(+b.dsc, 1);
    EXPECT_EQ(+b.band, 1);
    EXPECT_EQ(+b.message22, 0);
    EXPECT_EQ(+b.raim, 1);

    const auto x = Find(19, 367059850).As<AisClassBExtended>();
    EXPECT_NEAR(+x.sog, 8.7, 1e-5);
    EXPECT_NEAR(+x.lon, -88.810392, 2e-5);
    EXPECT_NEAR(+x.lat, 29.543695, 2e-5);
    EXPECT_NEAR(+x.cog, 335.9, 1e-4);
    EXPECT_EQ(std::string(x.shipName).substr(0, 12), "CAPT.J.RIMES");
    EXPECT_EQ(+x.shipType, 70);
    EXPECT_EQ(+x.dimensions, (5U << 21) | (21U << 12) | (4U << 6) | 4U);
}

TEST_F(GpsdSample, NamesTextsAndChannelManagement) {
    const auto aid = Find(21, 123456789).As<AisAidToNavigation>();
    EXPECT_EQ(+aid.aidType, 20);
    EXPECT_STREQ(aid.aidName, "CHINA ROSE MURPHY EX");
    EXPECT_NEAR(+aid.lon, -122.698592, 2e-5);
    EXPECT_NEAR(+aid.lat, 47.920618, 2e-5);

    EXPECT_EQ(std::string(Find(24, 271041815).As<AisStaticPartA>().shipName).substr(0, 6),
              "PROGUY");

    const AisMessage* partB = nullptr;
    for (const Entry& e : decoded_) {
        if (e.ok && e.message.Type() == 24 && e.message.As<AisStaticPartB>().partNumber == 1 &&
            e.message.As<AisStaticPartB>().mmsi == 271041815U) {
            partB = &e.message;
        }
    }
    ASSERT_NE(partB, nullptr);
    const auto b = partB->As<AisStaticPartB>();
    EXPECT_EQ(+b.shipType, 60);
    EXPECT_STREQ(b.vendorId, "1D00014");
    EXPECT_EQ(std::string(b.callSign).substr(0, 6), "TC6163");
    EXPECT_EQ(+b.dimensions, (15U << 12) | 5U);

    const auto safety = Find(12, 2275200).As<AisSafetyAddressed>();
    EXPECT_EQ(+safety.destination, 215724000U);
    EXPECT_EQ(std::string(safety.text).rfind("PLEASE REPORT TO JOBOURG TRAFFIC CHANNEL 13", 0), 0U);
    EXPECT_EQ(
        std::string(Find(14, 351809000).As<AisSafetyBroadcast>().text).rfind("RCVD YR TEST MSG", 0),
        0U);

    const auto addressed = Find(22, 17419965).As<AisChannelManagement>();
    EXPECT_EQ(+addressed.destination1, 28144881U);
    EXPECT_EQ(+addressed.destination2, 268435519U);
    const auto broadcast = Find(22, 3160048).As<AisChannelManagement>();
    EXPECT_EQ(+broadcast.channelA, 2087);
    EXPECT_EQ(+broadcast.channelB, 2088);
    EXPECT_NEAR(+broadcast.lonNE, -73.5, 1e-4);
    EXPECT_NEAR(+broadcast.latNE, 45.55, 1e-4);
    EXPECT_NEAR(+broadcast.lonSW, -80.166667, 1e-4);
    EXPECT_NEAR(+broadcast.latSW, 42.333333, 1e-4);
    EXPECT_EQ(+broadcast.destination1, 0U);
}

TEST_F(GpsdSample, BinaryMessages) {
    const auto m8 = Find(8, 366999712).As<AisBinaryBroadcast>();
    EXPECT_EQ(+m8.dac, 366);
    EXPECT_EQ(+m8.fi, 56);
    EXPECT_EQ(+m8.dataBits, 256);
    EXPECT_EQ(+m8.data[0], 0x3A);
    EXPECT_EQ(+m8.data[31], 0xFB);

    const auto m6 = Find(6, 150834090).As<AisBinaryAddressed>();
    EXPECT_EQ(+m6.sequence, 3);
    EXPECT_EQ(+m6.destination, 313240222U);
    EXPECT_EQ(+m6.dac, 669);
    EXPECT_EQ(+m6.fi, 11);
    EXPECT_EQ(+m6.dataBits, 48);
    EXPECT_EQ(+m6.data[0], 0xEB);

    const auto m25 = Find(25, 563648328).As<AisSlotBinary>();
    EXPECT_EQ(+m25.addressed, 0);
    EXPECT_EQ(+m25.dac << 6 | m25.fi, 134);
    EXPECT_EQ(+m25.dataBits, 112);
    EXPECT_EQ(+m25.data[0], 0x08);
    EXPECT_EQ(+m25.data[13], 0x08);

    // The application identifier of an addressed type 26 follows the 2
    // spare bits after the destination; data ends before the last 20 bits.
    const auto m26 = Find(26, 137920605).As<AisSlotBinary>();
    EXPECT_EQ(+m26.destination, 838351848U);
    EXPECT_EQ(+m26.spare, 1);
    EXPECT_EQ(+m26.dac, 450);
    EXPECT_EQ(+m26.fi, 15);
    EXPECT_EQ(+m26.dataBits, 256 - 88 - 20);
    EXPECT_EQ(+m26.commSelector, 0);
    EXPECT_EQ(+m26.commState, 4096U);
}

}  // namespace
}  // namespace tideload
