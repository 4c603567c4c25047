#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "ais/message_decoder.h"
#include "ais_json.h"

namespace tideload::nmeadump {

namespace {

// Type 20's reservation: 0 is "not available" for all but the increment.
constexpr FieldDesc kSlotReservationFields[] = {
    NMEADUMP_FIELD(AisSlotReservation, offset).NullAt(0),
    NMEADUMP_FIELD(AisSlotReservation, slots).NullAt(0),
    NMEADUMP_FIELD(AisSlotReservation, timeout).NullAt(0),
    NMEADUMP_FIELD(AisSlotReservation, increment),
};

}  // namespace

template <>
struct FieldTraits<AisSlotReservation> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr std::span<const FieldDesc> members = kSlotReservationFields;
};

namespace {

// A type 4 date and time are written as two objects, each at its last
// member: a message that reached that member reached the whole object.
void WriteStationDate(JsonWriter& out, const FieldDesc& /*day*/, const unsigned char* day) {
    static_assert(offsetof(AisBaseStationReport, day) == offsetof(AisBaseStationReport, year) + 3);
    static_assert(offsetof(AisBaseStationReport, day) == offsetof(AisBaseStationReport, month) + 1);
    out.Key("date");
    if (day == nullptr) {
        out.Null();
        return;
    }
    std::uint16_t year = 0;
    std::memcpy(&year, day - 3, sizeof year);
    const std::uint8_t month = day[-1];
    // 0 in any part is "not available", a part out of its range is no date.
    if (year > 9999) {
        out.Null();
        return;
    }
    WriteDate(out, year, month, *day);
}

void WriteStationTime(JsonWriter& out, const FieldDesc& /*second*/, const unsigned char* second) {
    static_assert(offsetof(AisBaseStationReport, second) ==
                  offsetof(AisBaseStationReport, hour) + 2);
    out.Key("utcTime");
    if (second == nullptr) {
        out.Null();
        return;
    }
    const std::uint8_t hour = second[-2];
    const std::uint8_t minute = second[-1];
    // 24, 60 and 60 are "not available"; the values above them are not used.
    if (hour > 23 || minute > 59 || *second > 59) {
        out.Null();
        return;
    }
    WriteUtcTime(out, hour, minute, *second);
}

// The members of a date or time that WriteStationDate and WriteStationTime
// write with their last one.
void WriteNothing(JsonWriter& /*out*/, const FieldDesc& /*field*/, const unsigned char* /*at*/) {}

constexpr FieldDesc kPositionReport[] = {
    NMEADUMP_FIELD(AisPositionReport, type),
    NMEADUMP_FIELD(AisPositionReport, repeat),
    NMEADUMP_FIELD(AisPositionReport, mmsi),
    NMEADUMP_FIELD(AisPositionReport, navStatus),
    NMEADUMP_FIELD(AisPositionReport, rot).WrittenBy(WriteRateOfTurn),
    NMEADUMP_FIELD(AisPositionReport, sog).Named("speedKnots").NullFrom(kAisSpeedNotAvailable),
    NMEADUMP_FIELD(AisPositionReport, accuracy),
    NMEADUMP_FIELD(AisPositionReport, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisPositionReport, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisPositionReport, cog).Named("courseTrue").NullFrom(360),
    NMEADUMP_FIELD(AisPositionReport, heading).NullFrom(360),
    NMEADUMP_FIELD(AisPositionReport, timeStamp).NullAt(60),
    NMEADUMP_FIELD(AisPositionReport, manoeuvre).NullAt(0),
    NMEADUMP_FIELD(AisPositionReport, spare),
    NMEADUMP_FIELD(AisPositionReport, raim),
    NMEADUMP_FIELD(AisPositionReport, commState),
};

constexpr FieldDesc kBaseStationReport[] = {
    NMEADUMP_FIELD(AisBaseStationReport, type),
    NMEADUMP_FIELD(AisBaseStationReport, repeat),
    NMEADUMP_FIELD(AisBaseStationReport, mmsi),
    NMEADUMP_FIELD(AisBaseStationReport, year).WrittenBy(WriteNothing),
    NMEADUMP_FIELD(AisBaseStationReport, month).WrittenBy(WriteNothing),
    NMEADUMP_FIELD(AisBaseStationReport, day).WrittenBy(WriteStationDate),
    NMEADUMP_FIELD(AisBaseStationReport, hour).WrittenBy(WriteNothing),
    NMEADUMP_FIELD(AisBaseStationReport, minute).WrittenBy(WriteNothing),
    NMEADUMP_FIELD(AisBaseStationReport, second).WrittenBy(WriteStationTime),
    NMEADUMP_FIELD(AisBaseStationReport, accuracy),
    NMEADUMP_FIELD(AisBaseStationReport, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisBaseStationReport, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisBaseStationReport, epfd).NullAt(0),
    NMEADUMP_FIELD(AisBaseStationReport, longRangeControl),
    NMEADUMP_FIELD(AisBaseStationReport, spare),
    NMEADUMP_FIELD(AisBaseStationReport, raim),
    NMEADUMP_FIELD(AisBaseStationReport, commState),
};

constexpr FieldDesc kStaticVoyage[] = {
    NMEADUMP_FIELD(AisStaticVoyage, type),
    NMEADUMP_FIELD(AisStaticVoyage, repeat),
    NMEADUMP_FIELD(AisStaticVoyage, mmsi),
    NMEADUMP_FIELD(AisStaticVoyage, aisVersion),
    NMEADUMP_FIELD(AisStaticVoyage, imo).NullAt(0),
    NMEADUMP_FIELD(AisStaticVoyage, callSign).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisStaticVoyage, shipName).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisStaticVoyage, shipType).NullAt(0),
    NMEADUMP_FIELD(AisStaticVoyage, dimensions).WrittenBy(WriteDimensions),
    NMEADUMP_FIELD(AisStaticVoyage, epfd).NullAt(0),
    NMEADUMP_FIELD(AisStaticVoyage, eta).WrittenBy(WriteEta),
    NMEADUMP_FIELD(AisStaticVoyage, draught).NullAt(0),
    NMEADUMP_FIELD(AisStaticVoyage, destination).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisStaticVoyage, dte),
    NMEADUMP_FIELD(AisStaticVoyage, spare),
};

// The data area of a binary message is written as the bytes received, see
// WriteAisFields; its bit count follows it in every record.
constexpr FieldDesc kBinaryAddressed[] = {
    NMEADUMP_FIELD(AisBinaryAddressed, type),        NMEADUMP_FIELD(AisBinaryAddressed, repeat),
    NMEADUMP_FIELD(AisBinaryAddressed, mmsi),        NMEADUMP_FIELD(AisBinaryAddressed, sequence),
    NMEADUMP_FIELD(AisBinaryAddressed, destination), NMEADUMP_FIELD(AisBinaryAddressed, retransmit),
    NMEADUMP_FIELD(AisBinaryAddressed, spare),       NMEADUMP_FIELD(AisBinaryAddressed, dac),
    NMEADUMP_FIELD(AisBinaryAddressed, fi),          NMEADUMP_HEX_FIELD(AisBinaryAddressed, data),
    NMEADUMP_FIELD(AisBinaryAddressed, dataBits),
};

constexpr FieldDesc kAcknowledge[] = {
    NMEADUMP_FIELD(AisAcknowledge, type),         NMEADUMP_FIELD(AisAcknowledge, repeat),
    NMEADUMP_FIELD(AisAcknowledge, mmsi),         NMEADUMP_FIELD(AisAcknowledge, spare),
    NMEADUMP_FIELD(AisAcknowledge, destination1), NMEADUMP_FIELD(AisAcknowledge, sequence1),
    NMEADUMP_FIELD(AisAcknowledge, destination2), NMEADUMP_FIELD(AisAcknowledge, sequence2),
    NMEADUMP_FIELD(AisAcknowledge, destination3), NMEADUMP_FIELD(AisAcknowledge, sequence3),
    NMEADUMP_FIELD(AisAcknowledge, destination4), NMEADUMP_FIELD(AisAcknowledge, sequence4),
};

constexpr FieldDesc kBinaryBroadcast[] = {
    NMEADUMP_FIELD(AisBinaryBroadcast, type),     NMEADUMP_FIELD(AisBinaryBroadcast, repeat),
    NMEADUMP_FIELD(AisBinaryBroadcast, mmsi),     NMEADUMP_FIELD(AisBinaryBroadcast, spare),
    NMEADUMP_FIELD(AisBinaryBroadcast, dac),      NMEADUMP_FIELD(AisBinaryBroadcast, fi),
    NMEADUMP_HEX_FIELD(AisBinaryBroadcast, data), NMEADUMP_FIELD(AisBinaryBroadcast, dataBits),
};

constexpr FieldDesc kSarAircraft[] = {
    NMEADUMP_FIELD(AisSarAircraft, type),
    NMEADUMP_FIELD(AisSarAircraft, repeat),
    NMEADUMP_FIELD(AisSarAircraft, mmsi),
    NMEADUMP_FIELD(AisSarAircraft, altitude).NullAt(4095),
    NMEADUMP_FIELD(AisSarAircraft, sog).Named("speedKnots").NullFrom(1023),
    NMEADUMP_FIELD(AisSarAircraft, accuracy),
    NMEADUMP_FIELD(AisSarAircraft, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisSarAircraft, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisSarAircraft, cog).Named("courseTrue").NullFrom(360),
    NMEADUMP_FIELD(AisSarAircraft, timeStamp).NullAt(60),
    NMEADUMP_FIELD(AisSarAircraft, altitudeSensor),
    NMEADUMP_FIELD(AisSarAircraft, spare),
    NMEADUMP_FIELD(AisSarAircraft, dte),
    NMEADUMP_FIELD(AisSarAircraft, spare2),
    NMEADUMP_FIELD(AisSarAircraft, assigned),
    NMEADUMP_FIELD(AisSarAircraft, raim),
    NMEADUMP_FIELD(AisSarAircraft, commSelector),
    NMEADUMP_FIELD(AisSarAircraft, commState),
};

constexpr FieldDesc kUtcInquiry[] = {
    NMEADUMP_FIELD(AisUtcInquiry, type),        NMEADUMP_FIELD(AisUtcInquiry, repeat),
    NMEADUMP_FIELD(AisUtcInquiry, mmsi),        NMEADUMP_FIELD(AisUtcInquiry, spare),
    NMEADUMP_FIELD(AisUtcInquiry, destination), NMEADUMP_FIELD(AisUtcInquiry, spare2),
};

constexpr FieldDesc kSafetyAddressed[] = {
    NMEADUMP_FIELD(AisSafetyAddressed, type),
    NMEADUMP_FIELD(AisSafetyAddressed, repeat),
    NMEADUMP_FIELD(AisSafetyAddressed, mmsi),
    NMEADUMP_FIELD(AisSafetyAddressed, sequence),
    NMEADUMP_FIELD(AisSafetyAddressed, destination),
    NMEADUMP_FIELD(AisSafetyAddressed, retransmit),
    NMEADUMP_FIELD(AisSafetyAddressed, spare),
    NMEADUMP_FIELD(AisSafetyAddressed, text).WrittenBy(WriteSixBitText),
};

constexpr FieldDesc kSafetyBroadcast[] = {
    NMEADUMP_FIELD(AisSafetyBroadcast, type),
    NMEADUMP_FIELD(AisSafetyBroadcast, repeat),
    NMEADUMP_FIELD(AisSafetyBroadcast, mmsi),
    NMEADUMP_FIELD(AisSafetyBroadcast, spare),
    NMEADUMP_FIELD(AisSafetyBroadcast, text).WrittenBy(WriteSixBitText),
};

constexpr FieldDesc kInterrogation[] = {
    NMEADUMP_FIELD(AisInterrogation, type),         NMEADUMP_FIELD(AisInterrogation, repeat),
    NMEADUMP_FIELD(AisInterrogation, mmsi),         NMEADUMP_FIELD(AisInterrogation, spare),
    NMEADUMP_FIELD(AisInterrogation, destination1), NMEADUMP_FIELD(AisInterrogation, message1a),
    NMEADUMP_FIELD(AisInterrogation, offset1a),     NMEADUMP_FIELD(AisInterrogation, spare2),
    NMEADUMP_FIELD(AisInterrogation, message1b),    NMEADUMP_FIELD(AisInterrogation, offset1b),
    NMEADUMP_FIELD(AisInterrogation, spare3),       NMEADUMP_FIELD(AisInterrogation, destination2),
    NMEADUMP_FIELD(AisInterrogation, message2),     NMEADUMP_FIELD(AisInterrogation, offset2),
    NMEADUMP_FIELD(AisInterrogation, spare4),
};

constexpr FieldDesc kAssignedMode[] = {
    NMEADUMP_FIELD(AisAssignedMode, type),         NMEADUMP_FIELD(AisAssignedMode, repeat),
    NMEADUMP_FIELD(AisAssignedMode, mmsi),         NMEADUMP_FIELD(AisAssignedMode, spare),
    NMEADUMP_FIELD(AisAssignedMode, destinationA), NMEADUMP_FIELD(AisAssignedMode, offsetA),
    NMEADUMP_FIELD(AisAssignedMode, incrementA),   NMEADUMP_FIELD(AisAssignedMode, destinationB),
    NMEADUMP_FIELD(AisAssignedMode, offsetB),      NMEADUMP_FIELD(AisAssignedMode, incrementB),
    NMEADUMP_FIELD(AisAssignedMode, spare2),
};

constexpr FieldDesc kGnssBroadcast[] = {
    NMEADUMP_FIELD(AisGnssBroadcast, type),
    NMEADUMP_FIELD(AisGnssBroadcast, repeat),
    NMEADUMP_FIELD(AisGnssBroadcast, mmsi),
    NMEADUMP_FIELD(AisGnssBroadcast, spare),
    NMEADUMP_FIELD(AisGnssBroadcast, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisGnssBroadcast, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisGnssBroadcast, spare2),
    NMEADUMP_FIELD(AisGnssBroadcast, gnssType),
    NMEADUMP_FIELD(AisGnssBroadcast, stationId),
    NMEADUMP_FIELD(AisGnssBroadcast, zCount),
    NMEADUMP_FIELD(AisGnssBroadcast, sequence),
    NMEADUMP_FIELD(AisGnssBroadcast, words),
    NMEADUMP_FIELD(AisGnssBroadcast, health),
    NMEADUMP_HEX_FIELD(AisGnssBroadcast, data),
    NMEADUMP_FIELD(AisGnssBroadcast, dataBits),
};

constexpr FieldDesc kClassBPosition[] = {
    NMEADUMP_FIELD(AisClassBPosition, type),
    NMEADUMP_FIELD(AisClassBPosition, repeat),
    NMEADUMP_FIELD(AisClassBPosition, mmsi),
    NMEADUMP_FIELD(AisClassBPosition, regional),
    NMEADUMP_FIELD(AisClassBPosition, sog).Named("speedKnots").NullFrom(kAisSpeedNotAvailable),
    NMEADUMP_FIELD(AisClassBPosition, accuracy),
    NMEADUMP_FIELD(AisClassBPosition, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisClassBPosition, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisClassBPosition, cog).Named("courseTrue").NullFrom(360),
    NMEADUMP_FIELD(AisClassBPosition, heading).NullFrom(360),
    NMEADUMP_FIELD(AisClassBPosition, timeStamp).NullAt(60),
    NMEADUMP_FIELD(AisClassBPosition, regional2),
    NMEADUMP_FIELD(AisClassBPosition, csUnit),
    NMEADUMP_FIELD(AisClassBPosition, display),
    NMEADUMP_FIELD(AisClassBPosition, dsc),
    NMEADUMP_FIELD(AisClassBPosition, band),
    NMEADUMP_FIELD(AisClassBPosition, message22),
    NMEADUMP_FIELD(AisClassBPosition, assigned),
    NMEADUMP_FIELD(AisClassBPosition, raim),
    NMEADUMP_FIELD(AisClassBPosition, commSelector),
    NMEADUMP_FIELD(AisClassBPosition, commState),
};

constexpr FieldDesc kClassBExtended[] = {
    NMEADUMP_FIELD(AisClassBExtended, type),
    NMEADUMP_FIELD(AisClassBExtended, repeat),
    NMEADUMP_FIELD(AisClassBExtended, mmsi),
    NMEADUMP_FIELD(AisClassBExtended, regional),
    NMEADUMP_FIELD(AisClassBExtended, sog).Named("speedKnots").NullFrom(kAisSpeedNotAvailable),
    NMEADUMP_FIELD(AisClassBExtended, accuracy),
    NMEADUMP_FIELD(AisClassBExtended, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisClassBExtended, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisClassBExtended, cog).Named("courseTrue").NullFrom(360),
    NMEADUMP_FIELD(AisClassBExtended, heading).NullFrom(360),
    NMEADUMP_FIELD(AisClassBExtended, timeStamp).NullAt(60),
    NMEADUMP_FIELD(AisClassBExtended, regional2),
    NMEADUMP_FIELD(AisClassBExtended, shipName).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisClassBExtended, shipType).NullAt(0),
    NMEADUMP_FIELD(AisClassBExtended, dimensions).WrittenBy(WriteDimensions),
    NMEADUMP_FIELD(AisClassBExtended, epfd).NullAt(0),
    NMEADUMP_FIELD(AisClassBExtended, raim),
    NMEADUMP_FIELD(AisClassBExtended, dte),
    NMEADUMP_FIELD(AisClassBExtended, assigned),
    NMEADUMP_FIELD(AisClassBExtended, spare),
};

constexpr FieldDesc kDataLinkManagement[] = {
    NMEADUMP_FIELD(AisDataLinkManagement, type),
    NMEADUMP_FIELD(AisDataLinkManagement, repeat),
    NMEADUMP_FIELD(AisDataLinkManagement, mmsi),
    NMEADUMP_FIELD(AisDataLinkManagement, spare),
    NMEADUMP_FIELD(AisDataLinkManagement, reservations),
};

constexpr FieldDesc kAidToNavigation[] = {
    NMEADUMP_FIELD(AisAidToNavigation, type),
    NMEADUMP_FIELD(AisAidToNavigation, repeat),
    NMEADUMP_FIELD(AisAidToNavigation, mmsi),
    NMEADUMP_FIELD(AisAidToNavigation, aidType).NullAt(0),
    NMEADUMP_FIELD(AisAidToNavigation, aidName).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisAidToNavigation, accuracy),
    NMEADUMP_FIELD(AisAidToNavigation, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisAidToNavigation, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisAidToNavigation, dimensions).WrittenBy(WriteDimensions),
    NMEADUMP_FIELD(AisAidToNavigation, epfd).NullAt(0),
    NMEADUMP_FIELD(AisAidToNavigation, timeStamp).NullAt(60),
    NMEADUMP_FIELD(AisAidToNavigation, offPosition),
    NMEADUMP_FIELD(AisAidToNavigation, regional),
    NMEADUMP_FIELD(AisAidToNavigation, raim),
    NMEADUMP_FIELD(AisAidToNavigation, virtualAid),
    NMEADUMP_FIELD(AisAidToNavigation, assigned),
    NMEADUMP_FIELD(AisAidToNavigation, spare),
    NMEADUMP_FIELD(AisAidToNavigation, nameExtension).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisAidToNavigation, spare2),
};

// The corners are null in an addressed message and the destinations in a
// broadcast one: their layouts do not carry them.
constexpr FieldDesc kChannelManagement[] = {
    NMEADUMP_FIELD(AisChannelManagement, type),
    NMEADUMP_FIELD(AisChannelManagement, repeat),
    NMEADUMP_FIELD(AisChannelManagement, mmsi),
    NMEADUMP_FIELD(AisChannelManagement, spare),
    NMEADUMP_FIELD(AisChannelManagement, channelA),
    NMEADUMP_FIELD(AisChannelManagement, channelB),
    NMEADUMP_FIELD(AisChannelManagement, txRxMode),
    NMEADUMP_FIELD(AisChannelManagement, power),
    NMEADUMP_FIELD(AisChannelManagement, lonNE).Named("longitudeNE").NullBeyond(180),
    NMEADUMP_FIELD(AisChannelManagement, latNE).Named("latitudeNE").NullBeyond(90),
    NMEADUMP_FIELD(AisChannelManagement, destination1),
    NMEADUMP_FIELD(AisChannelManagement, spare3),
    NMEADUMP_FIELD(AisChannelManagement, lonSW).Named("longitudeSW").NullBeyond(180),
    NMEADUMP_FIELD(AisChannelManagement, latSW).Named("latitudeSW").NullBeyond(90),
    NMEADUMP_FIELD(AisChannelManagement, destination2),
    NMEADUMP_FIELD(AisChannelManagement, spare4),
    NMEADUMP_FIELD(AisChannelManagement, addressed),
    NMEADUMP_FIELD(AisChannelManagement, bandwidthA),
    NMEADUMP_FIELD(AisChannelManagement, bandwidthB),
    NMEADUMP_FIELD(AisChannelManagement, zoneSize),
    NMEADUMP_FIELD(AisChannelManagement, spare2),
};

constexpr FieldDesc kGroupAssignment[] = {
    NMEADUMP_FIELD(AisGroupAssignment, type),
    NMEADUMP_FIELD(AisGroupAssignment, repeat),
    NMEADUMP_FIELD(AisGroupAssignment, mmsi),
    NMEADUMP_FIELD(AisGroupAssignment, spare),
    NMEADUMP_FIELD(AisGroupAssignment, lonNE).Named("longitudeNE").NullBeyond(180),
    NMEADUMP_FIELD(AisGroupAssignment, latNE).Named("latitudeNE").NullBeyond(90),
    NMEADUMP_FIELD(AisGroupAssignment, lonSW).Named("longitudeSW").NullBeyond(180),
    NMEADUMP_FIELD(AisGroupAssignment, latSW).Named("latitudeSW").NullBeyond(90),
    NMEADUMP_FIELD(AisGroupAssignment, stationType),
    NMEADUMP_FIELD(AisGroupAssignment, shipType),
    NMEADUMP_FIELD(AisGroupAssignment, spare2),
    NMEADUMP_FIELD(AisGroupAssignment, txRxMode),
    NMEADUMP_FIELD(AisGroupAssignment, interval),
    NMEADUMP_FIELD(AisGroupAssignment, quietTime),
    NMEADUMP_FIELD(AisGroupAssignment, spare3),
};

constexpr FieldDesc kStaticPartA[] = {
    NMEADUMP_FIELD(AisStaticPartA, type),
    NMEADUMP_FIELD(AisStaticPartA, repeat),
    NMEADUMP_FIELD(AisStaticPartA, mmsi),
    NMEADUMP_FIELD(AisStaticPartA, partNumber),
    NMEADUMP_FIELD(AisStaticPartA, shipName).WrittenBy(WriteSixBitText),
};

// An auxiliary craft's layout carries the mother ship instead of the
// dimensions, any other station's the dimensions.
constexpr FieldDesc kStaticPartB[] = {
    NMEADUMP_FIELD(AisStaticPartB, type),
    NMEADUMP_FIELD(AisStaticPartB, repeat),
    NMEADUMP_FIELD(AisStaticPartB, mmsi),
    NMEADUMP_FIELD(AisStaticPartB, partNumber),
    NMEADUMP_FIELD(AisStaticPartB, shipType).NullAt(0),
    NMEADUMP_FIELD(AisStaticPartB, vendorId).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisStaticPartB, callSign).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisStaticPartB, dimensions).WrittenBy(WriteDimensions),
    NMEADUMP_FIELD(AisStaticPartB, mothershipMmsi),
    NMEADUMP_FIELD(AisStaticPartB, epfd).NullAt(0),
    NMEADUMP_FIELD(AisStaticPartB, spare),
};

// Types 25 and 26: the destination (with its spare bits) is null when the
// message is broadcast, the application identifier when it is not
// structured. Type 26 adds its communication state; type 25 is the rest.
constexpr FieldDesc kMultipleSlotBinary[] = {
    NMEADUMP_FIELD(AisSlotBinary, type),       NMEADUMP_FIELD(AisSlotBinary, repeat),
    NMEADUMP_FIELD(AisSlotBinary, mmsi),       NMEADUMP_FIELD(AisSlotBinary, addressed),
    NMEADUMP_FIELD(AisSlotBinary, structured), NMEADUMP_FIELD(AisSlotBinary, destination),
    NMEADUMP_FIELD(AisSlotBinary, spare),      NMEADUMP_FIELD(AisSlotBinary, dac),
    NMEADUMP_FIELD(AisSlotBinary, fi),         NMEADUMP_HEX_FIELD(AisSlotBinary, data),
    NMEADUMP_FIELD(AisSlotBinary, dataBits),   NMEADUMP_FIELD(AisSlotBinary, commSelector),
    NMEADUMP_FIELD(AisSlotBinary, commState),
};

constexpr std::span<const FieldDesc> kSingleSlotBinary{kMultipleSlotBinary,
                                                       std::size(kMultipleSlotBinary) - 2};

constexpr FieldDesc kLongRangeBroadcast[] = {
    NMEADUMP_FIELD(AisLongRangeBroadcast, type),
    NMEADUMP_FIELD(AisLongRangeBroadcast, repeat),
    NMEADUMP_FIELD(AisLongRangeBroadcast, mmsi),
    NMEADUMP_FIELD(AisLongRangeBroadcast, accuracy),
    NMEADUMP_FIELD(AisLongRangeBroadcast, raim),
    NMEADUMP_FIELD(AisLongRangeBroadcast, navStatus),
    NMEADUMP_FIELD(AisLongRangeBroadcast, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisLongRangeBroadcast, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisLongRangeBroadcast, sog).Named("speedKnots").NullAt(63),
    NMEADUMP_FIELD(AisLongRangeBroadcast, cog).Named("courseTrue").NullFrom(360),
    NMEADUMP_FIELD(AisLongRangeBroadcast, gnss),
    NMEADUMP_FIELD(AisLongRangeBroadcast, spare),
};

// The bit count of a data area follows the area in every record.
static_assert(offsetof(AisBinaryAddressed, dataBits) ==
              offsetof(AisBinaryAddressed, data) + kAisType6DataBytes);
static_assert(offsetof(AisBinaryBroadcast, dataBits) ==
              offsetof(AisBinaryBroadcast, data) + kAisType8DataBytes);
static_assert(offsetof(AisGnssBroadcast, dataBits) ==
              offsetof(AisGnssBroadcast, data) + kAisType17DataBytes);
static_assert(offsetof(AisSlotBinary, dataBits) ==
              offsetof(AisSlotBinary, data) + kAisSlotBinaryDataBytes);

// Views by message type; type 24's part B is chosen in AisViewFields.
constexpr std::span<const FieldDesc> kViewsByType[] = {
    {},                   // 0
    kPositionReport,      // 1
    kPositionReport,      // 2
    kPositionReport,      // 3
    kBaseStationReport,   // 4
    kStaticVoyage,        // 5
    kBinaryAddressed,     // 6
    kAcknowledge,         // 7
    kBinaryBroadcast,     // 8
    kSarAircraft,         // 9
    kUtcInquiry,          // 10
    kBaseStationReport,   // 11
    kSafetyAddressed,     // 12
    kAcknowledge,         // 13
    kSafetyBroadcast,     // 14
    kInterrogation,       // 15
    kAssignedMode,        // 16
    kGnssBroadcast,       // 17
    kClassBPosition,      // 18
    kClassBExtended,      // 19
    kDataLinkManagement,  // 20
    kAidToNavigation,     // 21
    kChannelManagement,   // 22
    kGroupAssignment,     // 23
    kStaticPartA,         // 24, part B below
    kSingleSlotBinary,    // 25
    kMultipleSlotBinary,  // 26
    kLongRangeBroadcast,  // 27
};

template <class T>
T Read(const AisMessage& message, std::size_t at) {
    T value;
    std::memcpy(&value, message.bytes + at, sizeof value);
    return value;
}

// Which fields of its record a decoded message holds: a field of its layout
// that it reached (a text as soon as it began), a field that takes the rest
// of the message, or what the decoder keeps beside the table (a data area's
// bit count, type 26's communication state). The layout's table is walked
// once a message; the view asks in record order, so each question starts
// where the last one ended.
class HeldFields {
  public:
    explicit HeldFields(const AisMessage& message)
        : message_(message), commState_(AisHoldsCommState(message)) {
        AisFieldTable table{};
        if (DecodedAisFieldTable(message, table)) {
            count_ = AisFieldPlaces(table, places_);
        }
    }

    bool Holds(std::size_t recordOffset) {
        if (message_.Type() == 26 && recordOffset >= offsetof(AisSlotBinary, commSelector)) {
            return commState_;
        }
        for (std::size_t step = 0; step < count_; ++step) {
            const std::size_t i = (next_ + step) % count_;
            if (places_[i].recordOffset == recordOffset) {
                next_ = i + 1;
                return Reached(places_[i]);
            }
        }
        return true;
    }

  private:
    bool Reached(const AisFieldPlace& place) const {
        if (place.rest) {
            return true;
        }
        if (place.width == 0) {
            return false;
        }
        if (place.text) {
            return place.firstBit < message_.bitCount;
        }
        return place.firstBit + place.width <= message_.bitCount;
    }

    const AisMessage& message_;
    bool commState_;
    std::array<AisFieldPlace, kAisMaxTableFields> places_;  // the first count_ written
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

// A field the message does not hold: null, under each of the names its
// writer would give.
void WriteNotHeld(JsonWriter& out, const FieldDesc& field) {
    if (field.plainWriter != nullptr) {
        field.plainWriter(out, field, nullptr);
        return;
    }
    out.Key(field.JsonName(JsonForm::Plain));
    out.Null();
}

// An array of records (type 20's reservations): an element the message did
// not reach at all is null, the members of one it reached in part are each
// null or written.
void WriteRecords(JsonWriter& out, const AisMessage& message, HeldFields& held,
                  const FieldDesc& field) {
    out.Key(field.JsonName(JsonForm::Plain));
    out.BeginArray();
    for (std::size_t i = 0; i < field.count; ++i) {
        const std::size_t base = field.offset + i * field.elementSize;
        const bool any =
            std::any_of(field.members.begin(), field.members.end(),
                        [&](const FieldDesc& member) { return held.Holds(base + member.offset); });
        if (!any) {
            out.Null();
            continue;
        }
        out.BeginObject();
        for (const FieldDesc& member : field.members) {
            if (held.Holds(base + member.offset)) {
                WriteFields(out, message.bytes + base, field.elementSize, {&member, 1},
                            JsonForm::Plain);
            } else {
                WriteNotHeld(out, member);
            }
        }
        out.EndObject();
    }
    out.EndArray();
}

// The bytes of a data area that hold the bits received, its bit count
// being the member after the area.
void WriteData(JsonWriter& out, const AisMessage& message, const FieldDesc& field) {
    const auto bits = Read<std::uint16_t>(message, field.offset + field.count);
    out.Key(field.name);
    out.Hex(message.bytes + field.offset, std::min<std::size_t>((bits + 7U) / 8U, field.count));
}

// The fields of a view; in the plain form those the message does not hold
// are null.
void WriteAisFields(JsonWriter& out, const AisMessage& message, std::span<const FieldDesc> fields,
                    JsonForm form) {
    HeldFields held(message);
    for (const FieldDesc& field : fields) {
        if (field.kind == FieldKind::Hex) {
            WriteData(out, message, field);
        } else if (form == JsonForm::Raw) {
            WriteFields(out, message.bytes, sizeof message.bytes, {&field, 1}, form);
        } else if (field.kind == FieldKind::Record && field.count > 1) {
            WriteRecords(out, message, held, field);
        } else if (held.Holds(field.offset)) {
            WriteFields(out, message.bytes, sizeof message.bytes, {&field, 1}, form);
        } else {
            WriteNotHeld(out, field);
        }
    }
}

}  // namespace

void WriteRateOfTurn(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key("rateOfTurn");
    const double rate = at == nullptr ? kAisRateOfTurnNotAvailable : NumericValue(field, at);
    if (rate == kAisRateOfTurnNotAvailable) {
        out.Null();
        out.Key("rateOfTurnOver");
        out.Null();
        return;
    }
    // The decoder gives +-1001 for "more than 5 degrees in 30 s" without a
    // rate: written as that bound, 10 degrees a minute, with its sign.
    constexpr float kOverFiveBound = 10.0F;
    const bool over = rate == kAisRateOfTurnOverFive || rate == -kAisRateOfTurnOverFive;
    if (over) {
        out.Float(rate > 0 ? kOverFiveBound : -kOverFiveBound);
    } else {
        out.Float(static_cast<float>(rate));
    }
    out.Key("rateOfTurnOver");
    out.Bool(over);
}

void WriteSixBitText(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key(field.JsonName(JsonForm::Plain));
    if (at == nullptr) {
        out.Null();
        return;
    }
    const std::string_view text = BoundedText(reinterpret_cast<const char*>(at), field.count);
    const std::string_view sent = TrimmedText(text.substr(0, text.find('@')));
    if (sent.empty()) {
        out.Null();
    } else {
        out.String(sent);
    }
}

void WriteDimensions(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key("dimensions");
    if (at == nullptr) {
        out.Null();
        return;
    }
    const auto packed = static_cast<std::uint32_t>(NumericValue(field, at));
    WriteShipDimensions(out, (packed >> 21) & 0x1FFU, (packed >> 12) & 0x1FFU,
                        (packed >> 6) & 0x3FU, packed & 0x3FU);
}

void WriteShipDimensions(JsonWriter& out, unsigned toBow, unsigned toStern, unsigned toPort,
                         unsigned toStarboard) {
    const std::pair<const char*, unsigned> parts[] = {
        {"toBow", toBow}, {"toStern", toStern}, {"toPort", toPort}, {"toStarboard", toStarboard}};
    out.BeginObject();
    for (const auto& [name, metres] : parts) {
        out.Key(name);
        if (metres == 0) {
            out.Null();
        } else {
            out.Int(metres);
        }
    }
    out.EndObject();
}

void WriteEta(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key("eta");
    if (at == nullptr) {
        out.Null();
        return;
    }
    const auto packed = static_cast<std::uint32_t>(NumericValue(field, at));
    WriteEtaParts(out, (packed >> 16) & 0x0FU, (packed >> 11) & 0x1FU, (packed >> 6) & 0x1FU,
                  packed & 0x3FU);
}

void WriteEtaParts(JsonWriter& out, unsigned month, unsigned day, unsigned hour, unsigned minute) {
    // 0, 0, 24 and 60 are "not available"; the values past them are not used.
    const std::pair<const char*, bool> parts[] = {{"month", month >= 1 && month <= 12},
                                                  {"day", day >= 1},
                                                  {"hour", hour <= 23},
                                                  {"minute", minute <= 59}};
    const unsigned values[] = {month, day, hour, minute};
    out.BeginObject();
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        out.Key(parts[i].first);
        if (parts[i].second) {
            out.Int(values[i]);
        } else {
            out.Null();
        }
    }
    out.EndObject();
}

void WriteUtcTime(JsonWriter& out, unsigned hour, unsigned minute, unsigned second) {
    out.BeginObject();
    out.Key("hour");
    out.Int(hour);
    out.Key("minute");
    out.Int(minute);
    out.Key("second");
    out.Int(second);
    // AIS times are whole seconds: the hundredths are not sent.
    out.Key("hundredths");
    out.Null();
    out.EndObject();
}

std::span<const FieldDesc> AisViewFields(const AisMessage& message) {
    const std::uint8_t type = message.Type();
    if (type == 24 && message.As<AisStaticPartB>().partNumber == 1) {
        return kStaticPartB;
    }
    if (type >= std::size(kViewsByType)) {
        return {};
    }
    return kViewsByType[type];
}

void WriteAisMessage(JsonWriter& out, const AisMessage& message, JsonForm form) {
    out.BeginObject();
    const std::span<const FieldDesc> fields = AisViewFields(message);
    // Every view begins with the type; a type without a view gives only it.
    if (fields.empty()) {
        out.Key("type");
        out.Int(message.Type());
    }
    WriteAisFields(out, message, fields, form);
    out.EndObject();
}

}  // namespace tideload::nmeadump
