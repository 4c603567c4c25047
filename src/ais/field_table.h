#pragma once

// Constant field tables of the ITU-R M.1371 messages, one per message layout,
// walked by the one generic decoding loop (message_decoder.cpp). Each entry
// gives a field's width in bits, its conversion kind and a scale factor; the
// decoded record (message.h) holds the fields in table order, packed, each in
// the form its kind stores.

#include <cstddef>
#include <cstdint>

namespace tideload {

// Conversion codes as held in the tables. Codes sharing a behaviour differ
// only in the field they serve.
enum AisKind : std::uint8_t {
    kAisU8 = 0,
    kAisU16 = 1,
    kAisU16Dac = 2,
    kAisU32Id = 4,
    kAisScaled = 6,
    kAisText = 7,
    kAisTextRest = 8,
    kAisBinary = 9,
    kAisRateOfTurn = 11,
    kAisLongitude = 13,
    kAisLatitude = 14,
    kAisCourse = 15,
    kAisHeading = 16,
    kAisTimeStamp = 17,
    kAisCommState = 18,
    kAisDimensions = 19,
    kAisEta = 20,
};

// A layout that does not carry a numeric field of its message (type 25's
// destination when the message is broadcast) gives it width 0: the field
// keeps its place in the record, stored as 0, so that every layout of one
// message shares one record and one view.
struct AisFieldDesc {
    std::int16_t width;  // bits; 0 for a binary field (the rest of the message) and a field
                         // the layout does not carry
    std::uint8_t kind;   // AisKind
    float factor;        // scale of the scaled and degree kinds, 1 elsewhere
};

struct AisFieldTable {
    std::uint8_t count;
    const AisFieldDesc* fields;
};

// The largest message a VDM/VDO carries: 168 payload characters of 6 bits.
// The data areas of the rest-of-message fields are sized for it.
inline constexpr int kAisMaxMessageBits = 168 * 6;

// How many bytes a field of this kind takes in the decoded record when it
// starts at the given bit offset; 0 for an unknown kind.
constexpr std::size_t AisStoredSize(const AisFieldDesc& field, int bitOffset) {
    switch (field.kind) {
        case kAisU8:
        case kAisTimeStamp:
            return 1;
        case kAisU16:
        case kAisU16Dac:
        case kAisHeading:
            return 2;
        case kAisU32Id:
        case kAisCommState:
        case kAisDimensions:
        case kAisEta:
        case kAisScaled:
        case kAisCourse:
        case kAisLongitude:
        case kAisLatitude:
        case kAisRateOfTurn:
            return 4;
        case kAisText:
            return static_cast<std::size_t>(field.width / 6 + 1);
        case kAisTextRest:
            return static_cast<std::size_t>((kAisMaxMessageBits - bitOffset) / 6 + 1);
        case kAisBinary:
            return static_cast<std::size_t>((kAisMaxMessageBits - bitOffset) / 8);
        default:
            return 0;
    }
}

constexpr bool AisIsRestField(const AisFieldDesc& field) {
    return field.kind == kAisTextRest || field.kind == kAisBinary;
}

// Sum of the widths of the fixed-size fields (a trailing text or binary
// field that takes the rest of the message is not counted).
template <std::size_t N>
constexpr int AisFixedBits(const AisFieldDesc (&fields)[N]) {
    int bits = 0;
    for (const AisFieldDesc& field : fields) {
        if (!AisIsRestField(field)) {
            bits += field.width;
        }
    }
    return bits;
}

// Size of the decoded record of a table (the type byte included).
template <std::size_t N>
constexpr std::size_t AisRecordSize(const AisFieldDesc (&fields)[N]) {
    std::size_t size = 0;
    int bitOffset = 0;
    for (const AisFieldDesc& field : fields) {
        size += AisStoredSize(field, bitOffset);
        bitOffset += field.width;
    }
    return size;
}

template <std::size_t N>
constexpr bool AisKindsKnown(const AisFieldDesc (&fields)[N]) {
    int bitOffset = 0;
    for (const AisFieldDesc& field : fields) {
        const std::size_t stored = AisStoredSize(field, bitOffset);
        const bool numeric =
            field.kind != kAisText && field.kind != kAisTextRest && field.kind != kAisBinary;
        if (stored == 0 || field.width < 0 || field.width > kAisMaxMessageBits ||
            (numeric && field.width > 32) || (field.kind == kAisBinary && field.width != 0)) {
            return false;
        }
        bitOffset += field.width;
    }
    return true;
}

namespace ais_tables {

inline constexpr float kTenth = 0.1F;
inline constexpr float kTenThousandth = 0.0001F;

constexpr AisFieldDesc U8(int width) {
    return {static_cast<std::int16_t>(width), kAisU8, 1.0F};
}
constexpr AisFieldDesc U16(int width) {
    return {static_cast<std::int16_t>(width), kAisU16, 1.0F};
}
constexpr AisFieldDesc U32(int width) {
    return {static_cast<std::int16_t>(width), kAisU32Id, 1.0F};
}
constexpr AisFieldDesc Field(int width, AisKind kind, float factor = 1.0F) {
    return {static_cast<std::int16_t>(width), kind, factor};
}

// Tables are laid out one field (or one group of small fields) per line.
// clang-format off
inline constexpr AisFieldDesc kPositionReport[] = {
    U8(6), U8(2), U32(30),                                          // type, repeat, mmsi
    U8(4),                                                          // navStatus
    Field(8, kAisRateOfTurn),                                       // rot
    Field(10, kAisScaled, kTenth),                                  // sog
    U8(1),                                                          // accuracy
    Field(28, kAisLongitude, kTenThousandth),                       // lon
    Field(27, kAisLatitude, kTenThousandth),                        // lat
    Field(12, kAisCourse, kTenth),                                  // cog
    Field(9, kAisHeading),                                          // heading
    Field(6, kAisTimeStamp),                                        // timeStamp
    U8(2), U8(3), U8(1),                                            // manoeuvre, spare, raim
    Field(19, kAisCommState),                                       // commState
};

inline constexpr AisFieldDesc kBaseStationReport[] = {
    U8(6), U8(2), U32(30),                     // type, repeat, mmsi
    U16(14), U8(4), U8(5), U8(5), U8(6), U8(6),  // year, month, day, hour, minute, second
    U8(1),                                     // accuracy
    Field(28, kAisLongitude, kTenThousandth),  // lon
    Field(27, kAisLatitude, kTenThousandth),   // lat
    U8(4), U8(1), U16(9), U8(1),               // epfd, longRangeControl, spare, raim
    Field(19, kAisCommState),                  // commState
};

inline constexpr AisFieldDesc kStaticVoyage[] = {
    U8(6), U8(2), U32(30),           // type, repeat, mmsi
    U8(2), U32(30),                  // aisVersion, imo
    Field(42, kAisText),             // callSign
    Field(120, kAisText),            // shipName
    U8(8),                           // shipType
    Field(30, kAisDimensions),       // dimensions
    U8(4),                           // epfd
    Field(20, kAisEta),              // eta
    Field(8, kAisScaled, kTenth),    // draught
    Field(120, kAisText),            // destination
    U8(1), U8(1),                    // dte, spare
};

inline constexpr AisFieldDesc kBinaryAddressed[] = {
    U8(6), U8(2), U32(30),              // type, repeat, mmsi
    U8(2), U32(30), U8(1), U8(1),       // sequence, destination, retransmit, spare
    Field(10, kAisU16Dac), U8(6),       // dac, fi
    Field(0, kAisBinary),               // data
};

inline constexpr AisFieldDesc kAcknowledge[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, spare
    U32(30), U8(2), U32(30), U8(2), U32(30), U8(2), U32(30), U8(2),
};

inline constexpr AisFieldDesc kBinaryBroadcast[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, spare
    Field(10, kAisU16Dac), U8(6),  // dac, fi
    Field(0, kAisBinary),          // data
};

inline constexpr AisFieldDesc kSarAircraft[] = {
    U8(6), U8(2), U32(30),                     // type, repeat, mmsi
    U16(12),                                   // altitude
    Field(10, kAisScaled, 1.0F),               // sog
    U8(1),                                     // accuracy
    Field(28, kAisLongitude, kTenThousandth),  // lon
    Field(27, kAisLatitude, kTenThousandth),   // lat
    Field(12, kAisCourse, kTenth),             // cog
    Field(6, kAisTimeStamp),                   // timeStamp
    U8(1), U8(7), U8(1), U8(3),                // altitudeSensor, spare, dte, spare2
    U8(1), U8(1), U8(1),                       // assigned, raim, commSelector
    Field(19, kAisCommState),                  // commState
};

inline constexpr AisFieldDesc kUtcInquiry[] = {
    U8(6), U8(2), U32(30), U8(2), U32(30), U8(2),  // type, repeat, mmsi, spare, destination, spare
};

inline constexpr AisFieldDesc kSafetyAddressed[] = {
    U8(6), U8(2), U32(30),          // type, repeat, mmsi
    U8(2), U32(30), U8(1), U8(1),   // sequence, destination, retransmit, spare
    Field(6, kAisTextRest),         // text
};

inline constexpr AisFieldDesc kSafetyBroadcast[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, spare
    Field(6, kAisTextRest),        // text
};

inline constexpr AisFieldDesc kInterrogation[] = {
    U8(6), U8(2), U32(30), U8(2),       // type, repeat, mmsi, spare
    U32(30), U8(6), U16(12), U8(2),     // destination1, message1a, offset1a, spare
    U8(6), U16(12), U8(2),              // message1b, offset1b, spare
    U32(30), U8(6), U16(12), U8(2),     // destination2, message2, offset2, spare
};

inline constexpr AisFieldDesc kAssignedMode[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, spare
    U32(30), U16(12), U16(10),     // destinationA, offsetA, incrementA
    U32(30), U16(12), U16(10),     // destinationB, offsetB, incrementB
    U8(4),                         // spare
};

// The DGNSS header of type 17's data is decoded; its data words follow.
inline constexpr AisFieldDesc kGnssBroadcast[] = {
    U8(6), U8(2), U32(30), U8(2),          // type, repeat, mmsi, spare
    Field(18, kAisLongitude, kTenth),      // lon
    Field(17, kAisLatitude, kTenth),       // lat
    U8(5), U8(6), U16(10), U16(13),        // spare, gnssType, stationId, zCount
    U8(3), U8(5), U8(3),                   // sequence, words, health
    Field(0, kAisBinary),                  // data
};

inline constexpr AisFieldDesc kClassBPosition[] = {
    U8(6), U8(2), U32(30),                     // type, repeat, mmsi
    U8(8),                                     // regional
    Field(10, kAisScaled, kTenth),             // sog
    U8(1),                                     // accuracy
    Field(28, kAisLongitude, kTenThousandth),  // lon
    Field(27, kAisLatitude, kTenThousandth),   // lat
    Field(12, kAisCourse, kTenth),             // cog
    Field(9, kAisHeading),                     // heading
    Field(6, kAisTimeStamp),                   // timeStamp
    U8(2),                                     // regional
    U8(1), U8(1), U8(1), U8(1),                // csUnit, display, dsc, band
    U8(1), U8(1), U8(1), U8(1),                // message22, assigned, raim, commSelector
    Field(19, kAisCommState),                  // commState
};

inline constexpr AisFieldDesc kClassBExtended[] = {
    U8(6), U8(2), U32(30),                     // type, repeat, mmsi
    U8(8),                                     // regional
    Field(10, kAisScaled, kTenth),             // sog
    U8(1),                                     // accuracy
    Field(28, kAisLongitude, kTenThousandth),  // lon
    Field(27, kAisLatitude, kTenThousandth),   // lat
    Field(12, kAisCourse, kTenth),             // cog
    Field(9, kAisHeading),                     // heading
    Field(6, kAisTimeStamp),                   // timeStamp
    U8(4),                                     // regional
    Field(120, kAisText),                      // shipName
    U8(8),                                     // shipType
    Field(30, kAisDimensions),                 // dimensions
    U8(4), U8(1), U8(1), U8(1), U8(4),         // epfd, raim, dte, assigned, spare
};

inline constexpr AisFieldDesc kDataLinkManagement[] = {
    U8(6), U8(2), U32(30), U8(2),      // type, repeat, mmsi, spare
    U16(12), U8(4), U8(3), U16(11),    // offset, slots, timeout, increment (1)
    U16(12), U8(4), U8(3), U16(11),    // (2)
    U16(12), U8(4), U8(3), U16(11),    // (3)
    U16(12), U8(4), U8(3), U16(11),    // (4)
};

inline constexpr AisFieldDesc kAidToNavigation[] = {
    U8(6), U8(2), U32(30),                     // type, repeat, mmsi
    U8(5),                                     // aidType
    Field(120, kAisText),                      // aidName
    U8(1),                                     // accuracy
    Field(28, kAisLongitude, kTenThousandth),  // lon
    Field(27, kAisLatitude, kTenThousandth),   // lat
    Field(30, kAisDimensions),                 // dimensions
    U8(4),                                     // epfd
    Field(6, kAisTimeStamp),                   // timeStamp
    U8(1), U8(8), U8(1), U8(1), U8(1), U8(1),  // offPosition, regional, raim, virtual, assigned, spare
    Field(84, kAisText),                       // nameExtension
    U8(4),                                     // spare
};

// Type 22 carries either the corners of its area or, addressed, two
// destinations in their bits (each followed by 5 spare bits).
inline constexpr AisFieldDesc kChannelManagementBroadcast[] = {
    U8(6), U8(2), U32(30), U8(2),        // type, repeat, mmsi, spare
    U16(12), U16(12), U8(4), U8(1),      // channelA, channelB, txRxMode, power
    Field(18, kAisLongitude, kTenth),    // lonNE
    Field(17, kAisLatitude, kTenth),     // latNE
    U32(0), U8(0),                       // destination1, spare3: not carried
    Field(18, kAisLongitude, kTenth),    // lonSW
    Field(17, kAisLatitude, kTenth),     // latSW
    U32(0), U8(0),                       // destination2, spare4: not carried
    U8(1), U8(1), U8(1), U8(3),          // addressed, bandwidthA, bandwidthB, zoneSize
    U32(23),                             // spare2
};

inline constexpr AisFieldDesc kChannelManagementAddressed[] = {
    U8(6), U8(2), U32(30), U8(2),        // type, repeat, mmsi, spare
    U16(12), U16(12), U8(4), U8(1),      // channelA, channelB, txRxMode, power
    Field(0, kAisLongitude, kTenth),     // lonNE: not carried
    Field(0, kAisLatitude, kTenth),      // latNE: not carried
    U32(30), U8(5),                      // destination1, spare3
    Field(0, kAisLongitude, kTenth),     // lonSW: not carried
    Field(0, kAisLatitude, kTenth),      // latSW: not carried
    U32(30), U8(5),                      // destination2, spare4
    U8(1), U8(1), U8(1), U8(3),          // addressed, bandwidthA, bandwidthB, zoneSize
    U32(23),                             // spare2
};

inline constexpr AisFieldDesc kGroupAssignment[] = {
    U8(6), U8(2), U32(30), U8(2),        // type, repeat, mmsi, spare
    Field(18, kAisLongitude, kTenth),    // lonNE
    Field(17, kAisLatitude, kTenth),     // latNE
    Field(18, kAisLongitude, kTenth),    // lonSW
    Field(17, kAisLatitude, kTenth),     // latSW
    U8(4), U8(8), U32(22),               // stationType, shipType, spare
    U8(2), U8(4), U8(4), U8(6),          // txRxMode, interval, quietTime, spare
};

inline constexpr AisFieldDesc kStaticPartA[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, partNumber
    Field(120, kAisText),          // shipName
};

inline constexpr AisFieldDesc kStaticPartB[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, partNumber
    U8(8),                         // shipType
    Field(42, kAisText),           // vendorId
    Field(42, kAisText),           // callSign
    Field(30, kAisDimensions),     // dimensions
    U32(0),                        // mothershipMmsi: not carried
    U8(4), U8(2),                  // epfd, spare
};

// An auxiliary craft (MMSI 98xxxxxxx) sends its mother ship's MMSI in the
// bits of the dimensions.
inline constexpr AisFieldDesc kStaticPartBAuxiliary[] = {
    U8(6), U8(2), U32(30), U8(2),  // type, repeat, mmsi, partNumber
    U8(8),                         // shipType
    Field(42, kAisText),           // vendorId
    Field(42, kAisText),           // callSign
    Field(0, kAisDimensions),      // dimensions: not carried
    U32(30),                       // mothershipMmsi
    U8(4), U8(2),                  // epfd, spare
};

// Types 25 and 26, by their two flags: the destination (and 2 spare bits to
// the byte boundary) when addressed, the application identifier when
// structured, then the data.
inline constexpr AisFieldDesc kSlotBinaryBroadcast[] = {
    U8(6), U8(2), U32(30), U8(1), U8(1),        // type, repeat, mmsi, addressed, structured
    U32(0), U8(0), Field(0, kAisU16Dac), U8(0),  // destination, spare, dac, fi: not carried
    Field(0, kAisBinary),                       // data
};

inline constexpr AisFieldDesc kSlotBinaryBroadcastStructured[] = {
    U8(6), U8(2), U32(30), U8(1), U8(1),         // type, repeat, mmsi, addressed, structured
    U32(0), U8(0), Field(10, kAisU16Dac), U8(6),  // destination, spare (not carried), dac, fi
    Field(0, kAisBinary),                        // data
};

inline constexpr AisFieldDesc kSlotBinaryAddressed[] = {
    U8(6), U8(2), U32(30), U8(1), U8(1),          // type, repeat, mmsi, addressed, structured
    U32(30), U8(2), Field(0, kAisU16Dac), U8(0),  // destination, spare, dac, fi (not carried)
    Field(0, kAisBinary),                         // data
};

inline constexpr AisFieldDesc kSlotBinaryAddressedStructured[] = {
    U8(6), U8(2), U32(30), U8(1), U8(1),           // type, repeat, mmsi, addressed, structured
    U32(30), U8(2), Field(10, kAisU16Dac), U8(6),  // destination, spare, dac, fi
    Field(0, kAisBinary),                          // data
};

// Type 27: a position in tenths of a minute, speed in knots, course in
// degrees; 96 bits in one slot.
inline constexpr AisFieldDesc kLongRangeBroadcast[] = {
    U8(6), U8(2), U32(30),                 // type, repeat, mmsi
    U8(1), U8(1), U8(4),                   // accuracy, raim, navStatus
    Field(18, kAisLongitude, kTenth),      // lon
    Field(17, kAisLatitude, kTenth),       // lat
    U8(6), U16(9),                         // sog, cog
    U8(1), U8(1),                          // gnss (position latency), spare
};

// clang-format on

static_assert(AisKindsKnown(kPositionReport) && AisKindsKnown(kBaseStationReport) &&
              AisKindsKnown(kStaticVoyage) && AisKindsKnown(kBinaryAddressed) &&
              AisKindsKnown(kAcknowledge) && AisKindsKnown(kBinaryBroadcast) &&
              AisKindsKnown(kSarAircraft) && AisKindsKnown(kUtcInquiry) &&
              AisKindsKnown(kSafetyAddressed) && AisKindsKnown(kSafetyBroadcast) &&
              AisKindsKnown(kInterrogation) && AisKindsKnown(kAssignedMode) &&
              AisKindsKnown(kGnssBroadcast) && AisKindsKnown(kClassBPosition) &&
              AisKindsKnown(kClassBExtended) && AisKindsKnown(kDataLinkManagement) &&
              AisKindsKnown(kAidToNavigation) && AisKindsKnown(kChannelManagementBroadcast) &&
              AisKindsKnown(kChannelManagementAddressed) && AisKindsKnown(kGroupAssignment) &&
              AisKindsKnown(kStaticPartA) && AisKindsKnown(kStaticPartB) &&
              AisKindsKnown(kStaticPartBAuxiliary) && AisKindsKnown(kSlotBinaryBroadcast) &&
              AisKindsKnown(kSlotBinaryBroadcastStructured) &&
              AisKindsKnown(kSlotBinaryAddressed) &&
              AisKindsKnown(kSlotBinaryAddressedStructured) && AisKindsKnown(kLongRangeBroadcast));

static_assert(AisFixedBits(kPositionReport) == 168);
static_assert(AisFixedBits(kBaseStationReport) == 168);
static_assert(AisFixedBits(kStaticVoyage) == 424);
static_assert(AisFixedBits(kBinaryAddressed) == 88);
static_assert(AisFixedBits(kAcknowledge) == 168);
static_assert(AisFixedBits(kBinaryBroadcast) == 56);
static_assert(AisFixedBits(kSarAircraft) == 168);
static_assert(AisFixedBits(kUtcInquiry) == 72);
static_assert(AisFixedBits(kSafetyAddressed) == 72);
static_assert(AisFixedBits(kSafetyBroadcast) == 40);
static_assert(AisFixedBits(kInterrogation) == 160);
static_assert(AisFixedBits(kAssignedMode) == 148);
static_assert(AisFixedBits(kGnssBroadcast) == 120);
static_assert(AisFixedBits(kClassBPosition) == 168);
static_assert(AisFixedBits(kClassBExtended) == 312);
static_assert(AisFixedBits(kDataLinkManagement) == 160);
static_assert(AisFixedBits(kAidToNavigation) == 360);
static_assert(AisFixedBits(kChannelManagementBroadcast) == 168);
static_assert(AisFixedBits(kChannelManagementAddressed) == 168);
static_assert(AisFixedBits(kGroupAssignment) == 160);
static_assert(AisFixedBits(kStaticPartA) == 160);
static_assert(AisFixedBits(kStaticPartB) == 168);
static_assert(AisFixedBits(kStaticPartBAuxiliary) == 168);
static_assert(AisFixedBits(kSlotBinaryBroadcast) == 40);
static_assert(AisFixedBits(kSlotBinaryBroadcastStructured) == 56);
static_assert(AisFixedBits(kSlotBinaryAddressed) == 72);
static_assert(AisFixedBits(kSlotBinaryAddressedStructured) == 88);
static_assert(AisFixedBits(kLongRangeBroadcast) == 96);

}  // namespace ais_tables

// No layout has more fields; readers of a table may size their arrays by it.
inline constexpr std::size_t kAisMaxTableFields = 32;

template <std::size_t N>
constexpr AisFieldTable MakeAisFieldTable(const AisFieldDesc (&fields)[N]) {
    static_assert(N <= kAisMaxTableFields);
    return {static_cast<std::uint8_t>(N), fields};
}

}  // namespace tideload
