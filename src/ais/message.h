#pragma once

// The decoded AIS message: the type byte followed by the fields of the
// message's table, packed, each in the form its kind stores (field_table.h).
// AisMessage is the raw record the decoder writes; the packed structs below
// are typed views of it, read with AisMessage::As<View>(): one per message,
// shared by the layouts of a message that differ in what they carry. Their
// sizes are checked against the tables at compile time.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ais/field_table.h"

namespace tideload {

// What the decoder gives for a rate of turn that is not a rate: not
// available, and "turning more than 5 degrees in 30 s" (with its sign) from a
// station without a rate of turn indicator.
inline constexpr float kAisRateOfTurnNotAvailable = 9999.0F;
inline constexpr float kAisRateOfTurnOverFive = 1001.0F;
// Speed over ground in tenths of a knot, not available.
inline constexpr float kAisSpeedNotAvailable = 102.3F;

// The data areas of the fields that take the rest of the message: what the
// longest message leaves after the fields before them.
template <std::size_t N>
constexpr std::size_t AisRestBytes(const AisFieldDesc (&fields)[N]) {
    return static_cast<std::size_t>((kAisMaxMessageBits - AisFixedBits(fields)) / 8);
}
inline constexpr std::size_t kAisType6DataBytes = AisRestBytes(ais_tables::kBinaryAddressed);
inline constexpr std::size_t kAisType8DataBytes = AisRestBytes(ais_tables::kBinaryBroadcast);
inline constexpr std::size_t kAisType17DataBytes = AisRestBytes(ais_tables::kGnssBroadcast);
// Every layout of types 25 and 26 shares the area of the one whose data
// begins first.
inline constexpr std::size_t kAisSlotBinaryDataBytes =
    AisRestBytes(ais_tables::kSlotBinaryBroadcast);

#pragma pack(push, 1)

struct AisPositionReport {  // types 1, 2, 3
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t navStatus;
    float rot;
    float sog;
    std::uint8_t accuracy;
    float lon;
    float lat;
    float cog;
    std::uint16_t heading;
    std::uint8_t timeStamp;
    std::uint8_t manoeuvre;  // special manoeuvre indicator, 0 not available
    std::uint8_t spare;
    std::uint8_t raim;
    std::uint32_t commState;
};

struct AisBaseStationReport {  // types 4, 11
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    std::uint8_t hour;
    std::uint8_t minute;
    std::uint8_t second;
    std::uint8_t accuracy;
    float lon;
    float lat;
    std::uint8_t epfd;
    std::uint8_t longRangeControl;  // 1: class A stations asked to send type 27 here
    std::uint16_t spare;
    std::uint8_t raim;
    std::uint32_t commState;
};

struct AisStaticVoyage {  // type 5
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t aisVersion;
    std::uint32_t imo;
    char callSign[8];
    char shipName[21];
    std::uint8_t shipType;
    std::uint32_t dimensions;
    std::uint8_t epfd;
    std::uint32_t eta;
    float draught;
    char destination[21];
    std::uint8_t dte;
    std::uint8_t spare;
};

struct AisBinaryAddressed {  // type 6
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t sequence;
    std::uint32_t destination;
    std::uint8_t retransmit;
    std::uint8_t spare;
    std::uint16_t dac;
    std::uint8_t fi;
    std::uint8_t data[kAisType6DataBytes];
    std::uint16_t dataBits;  // bits of data received; the last byte may be partly used
};

struct AisAcknowledge {  // types 7, 13
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    std::uint32_t destination1;
    std::uint8_t sequence1;
    std::uint32_t destination2;
    std::uint8_t sequence2;
    std::uint32_t destination3;
    std::uint8_t sequence3;
    std::uint32_t destination4;
    std::uint8_t sequence4;
};

struct AisBinaryBroadcast {  // type 8
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    std::uint16_t dac;
    std::uint8_t fi;
    std::uint8_t data[kAisType8DataBytes];
    std::uint16_t dataBits;  // bits of data received; the last byte may be partly used
};

struct AisSarAircraft {  // type 9
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint16_t altitude;
    float sog;
    std::uint8_t accuracy;
    float lon;
    float lat;
    float cog;
    std::uint8_t timeStamp;
    std::uint8_t altitudeSensor;  // 0 GNSS, 1 barometric
    std::uint8_t spare;
    std::uint8_t dte;
    std::uint8_t spare2;
    std::uint8_t assigned;
    std::uint8_t raim;
    std::uint8_t commSelector;
    std::uint32_t commState;
};

struct AisUtcInquiry {  // type 10
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    std::uint32_t destination;
    std::uint8_t spare2;
};

struct AisSafetyAddressed {  // type 12
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t sequence;
    std::uint32_t destination;
    std::uint8_t retransmit;
    std::uint8_t spare;
    char text[157];
};

struct AisSafetyBroadcast {  // type 14
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    char text[162];
};

struct AisInterrogation {  // type 15
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    std::uint32_t destination1;
    std::uint8_t message1a;
    std::uint16_t offset1a;
    std::uint8_t spare2;
    std::uint8_t message1b;
    std::uint16_t offset1b;
    std::uint8_t spare3;
    std::uint32_t destination2;
    std::uint8_t message2;
    std::uint16_t offset2;
    std::uint8_t spare4;
};

struct AisAssignedMode {  // type 16
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    std::uint32_t destinationA;
    std::uint16_t offsetA;
    std::uint16_t incrementA;
    std::uint32_t destinationB;
    std::uint16_t offsetB;
    std::uint16_t incrementB;
    std::uint8_t spare2;
};

struct AisGnssBroadcast {  // type 17
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    float lon;
    float lat;
    std::uint8_t spare2;
    std::uint8_t gnssType;
    std::uint16_t stationId;
    std::uint16_t zCount;
    std::uint8_t sequence;
    std::uint8_t words;
    std::uint8_t health;
    std::uint8_t data[kAisType17DataBytes];  // the data words after the header
    std::uint16_t dataBits;
};

struct AisClassBPosition {  // type 18
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t regional;
    float sog;
    std::uint8_t accuracy;
    float lon;
    float lat;
    float cog;
    std::uint16_t heading;
    std::uint8_t timeStamp;
    std::uint8_t regional2;
    std::uint8_t csUnit;
    std::uint8_t display;
    std::uint8_t dsc;
    std::uint8_t band;
    std::uint8_t message22;
    std::uint8_t assigned;
    std::uint8_t raim;
    std::uint8_t commSelector;
    std::uint32_t commState;
};

struct AisClassBExtended {  // type 19
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t regional;
    float sog;
    std::uint8_t accuracy;
    float lon;
    float lat;
    float cog;
    std::uint16_t heading;
    std::uint8_t timeStamp;
    std::uint8_t regional2;
    char shipName[21];
    std::uint8_t shipType;
    std::uint32_t dimensions;
    std::uint8_t epfd;
    std::uint8_t raim;
    std::uint8_t dte;
    std::uint8_t assigned;
    std::uint8_t spare;
};

struct AisSlotReservation {
    std::uint16_t offset;
    std::uint8_t slots;
    std::uint8_t timeout;
    std::uint16_t increment;
};

struct AisDataLinkManagement {  // type 20
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    AisSlotReservation reservations[4];
};

struct AisAidToNavigation {  // type 21
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t aidType;
    char aidName[21];
    std::uint8_t accuracy;
    float lon;
    float lat;
    std::uint32_t dimensions;
    std::uint8_t epfd;
    std::uint8_t timeStamp;
    std::uint8_t offPosition;
    std::uint8_t regional;
    std::uint8_t raim;
    std::uint8_t virtualAid;
    std::uint8_t assigned;
    std::uint8_t spare;
    char nameExtension[15];
    std::uint8_t spare2;
};

struct AisChannelManagement {  // type 22
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    std::uint16_t channelA;
    std::uint16_t channelB;
    std::uint8_t txRxMode;
    std::uint8_t power;
    float lonNE;  // broadcast only, like the other corner
    float latNE;
    std::uint32_t destination1;  // addressed only, like the other destination
    std::uint8_t spare3;
    float lonSW;
    float latSW;
    std::uint32_t destination2;
    std::uint8_t spare4;
    std::uint8_t addressed;
    std::uint8_t bandwidthA;
    std::uint8_t bandwidthB;
    std::uint8_t zoneSize;
    std::uint32_t spare2;
};

struct AisGroupAssignment {  // type 23
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t spare;
    float lonNE;
    float latNE;
    float lonSW;
    float latSW;
    std::uint8_t stationType;
    std::uint8_t shipType;
    std::uint32_t spare2;
    std::uint8_t txRxMode;
    std::uint8_t interval;
    std::uint8_t quietTime;
    std::uint8_t spare3;
};

struct AisStaticPartA {  // type 24, part number 0
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t partNumber;
    char shipName[21];
};

struct AisStaticPartB {  // type 24, part number 1
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t partNumber;
    std::uint8_t shipType;
    char vendorId[8];
    char callSign[8];
    std::uint32_t dimensions;      // 0 for an auxiliary craft
    std::uint32_t mothershipMmsi;  // an auxiliary craft's only
    std::uint8_t epfd;
    std::uint8_t spare;
};

struct AisSlotBinary {  // types 25 and 26, every layout
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t addressed;
    std::uint8_t structured;
    std::uint32_t destination;  // addressed only, like the spare bits after it
    std::uint8_t spare;
    std::uint16_t dac;  // structured only, like the function identifier
    std::uint8_t fi;
    std::uint8_t data[kAisSlotBinaryDataBytes];
    std::uint16_t dataBits;     // bits of data received; the last byte may be partly used
    std::uint8_t commSelector;  // type 26: 0 SOTDMA, 1 ITDMA state follows
    std::uint32_t commState;    // type 26
};

struct AisLongRangeBroadcast {  // type 27
    std::uint8_t type;
    std::uint8_t repeat;
    std::uint32_t mmsi;
    std::uint8_t accuracy;
    std::uint8_t raim;
    std::uint8_t navStatus;
    float lon;
    float lat;
    std::uint8_t sog;   // knots, 63 not available
    std::uint16_t cog;  // degrees, 511 not available
    std::uint8_t gnss;  // 1: position latency above 5 s
    std::uint8_t spare;
};

#pragma pack(pop)

namespace ais_layout {
using namespace ais_tables;

// Every layout of types 25 and 26 puts its data at the same place.
template <std::size_t N>
constexpr bool SlotBinaryLayoutFits(const AisFieldDesc (&fields)[N]) {
    return AisRecordSize(fields) == offsetof(AisSlotBinary, data) + AisRestBytes(fields);
}

static_assert(sizeof(AisPositionReport) == AisRecordSize(kPositionReport));
static_assert(sizeof(AisBaseStationReport) == AisRecordSize(kBaseStationReport));
static_assert(sizeof(AisStaticVoyage) == AisRecordSize(kStaticVoyage));
static_assert(AisRecordSize(kBinaryAddressed) == offsetof(AisBinaryAddressed, dataBits));
static_assert(sizeof(AisAcknowledge) == AisRecordSize(kAcknowledge));
static_assert(AisRecordSize(kBinaryBroadcast) == offsetof(AisBinaryBroadcast, dataBits));
static_assert(sizeof(AisSarAircraft) == AisRecordSize(kSarAircraft));
static_assert(sizeof(AisUtcInquiry) == AisRecordSize(kUtcInquiry));
static_assert(sizeof(AisSafetyAddressed) == AisRecordSize(kSafetyAddressed));
static_assert(sizeof(AisSafetyBroadcast) == AisRecordSize(kSafetyBroadcast));
static_assert(sizeof(AisInterrogation) == AisRecordSize(kInterrogation));
static_assert(sizeof(AisAssignedMode) == AisRecordSize(kAssignedMode));
static_assert(AisRecordSize(kGnssBroadcast) == offsetof(AisGnssBroadcast, dataBits));
static_assert(sizeof(AisClassBPosition) == AisRecordSize(kClassBPosition));
static_assert(sizeof(AisClassBExtended) == AisRecordSize(kClassBExtended));
static_assert(sizeof(AisDataLinkManagement) == AisRecordSize(kDataLinkManagement));
static_assert(sizeof(AisAidToNavigation) == AisRecordSize(kAidToNavigation));
static_assert(sizeof(AisChannelManagement) == AisRecordSize(kChannelManagementBroadcast));
static_assert(sizeof(AisChannelManagement) == AisRecordSize(kChannelManagementAddressed));
static_assert(sizeof(AisGroupAssignment) == AisRecordSize(kGroupAssignment));
static_assert(sizeof(AisStaticPartA) == AisRecordSize(kStaticPartA));
static_assert(sizeof(AisStaticPartB) == AisRecordSize(kStaticPartB));
static_assert(sizeof(AisStaticPartB) == AisRecordSize(kStaticPartBAuxiliary));
static_assert(SlotBinaryLayoutFits(kSlotBinaryBroadcast) &&
              SlotBinaryLayoutFits(kSlotBinaryBroadcastStructured) &&
              SlotBinaryLayoutFits(kSlotBinaryAddressed) &&
              SlotBinaryLayoutFits(kSlotBinaryAddressedStructured));
static_assert(AisRecordSize(kSlotBinaryBroadcast) == offsetof(AisSlotBinary, dataBits));
static_assert(sizeof(AisLongRangeBroadcast) == AisRecordSize(kLongRangeBroadcast));
}  // namespace ais_layout

// Large enough for the largest view (type 12 with its text area).
inline constexpr std::size_t kAisMessageSize = 172;
static_assert(sizeof(AisSafetyAddressed) <= kAisMessageSize);
static_assert(sizeof(AisSafetyBroadcast) <= kAisMessageSize);
static_assert(sizeof(AisBinaryAddressed) <= kAisMessageSize);
static_assert(sizeof(AisBinaryBroadcast) <= kAisMessageSize);
static_assert(sizeof(AisGnssBroadcast) <= kAisMessageSize);
static_assert(sizeof(AisSlotBinary) <= kAisMessageSize);

// The decoded message record. The caller clears it before decoding, so the
// fields a short message does not reach stay zero; bitCount, the message's
// length, tells them from fields that hold a real zero.
struct AisMessage {
    std::uint8_t bytes[kAisMessageSize];
    std::uint16_t bitCount;  // as decoded: at most what the payload area holds

    std::uint8_t Type() const { return bytes[0]; }

    template <class View>
    View As() const {
        static_assert(sizeof(View) <= kAisMessageSize);
        View view;
        std::memcpy(&view, bytes, sizeof view);
        return view;
    }

    void Clear() {
        std::memset(bytes, 0, sizeof bytes);
        bitCount = 0;
    }
};

}  // namespace tideload
