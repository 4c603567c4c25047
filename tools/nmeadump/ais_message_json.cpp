#include "ais_json.h"

#include <algorithm>
#include <iterator>

namespace tideload::nmeadump {

constexpr FieldDesc kSlotReservationFields[] = {
    NMEADUMP_FIELD(AisSlotReservation, offset),
    NMEADUMP_FIELD(AisSlotReservation, slots),
    NMEADUMP_FIELD(AisSlotReservation, timeout),
    NMEADUMP_FIELD(AisSlotReservation, increment),
};

template <>
struct FieldTraits<AisSlotReservation> {
    static constexpr FieldKind kind = FieldKind::Record;
    static constexpr std::span<const FieldDesc> members = kSlotReservationFields;
};

namespace {

constexpr FieldDesc kPositionReport[] = {
    NMEADUMP_FIELD(AisPositionReport, type),     NMEADUMP_FIELD(AisPositionReport, repeat),
    NMEADUMP_FIELD(AisPositionReport, mmsi),     NMEADUMP_FIELD(AisPositionReport, navStatus),
    NMEADUMP_FIELD(AisPositionReport, rot),      NMEADUMP_FIELD(AisPositionReport, sog),
    NMEADUMP_FIELD(AisPositionReport, accuracy), NMEADUMP_FIELD(AisPositionReport, lon),
    NMEADUMP_FIELD(AisPositionReport, lat),      NMEADUMP_FIELD(AisPositionReport, cog),
    NMEADUMP_FIELD(AisPositionReport, heading),  NMEADUMP_FIELD(AisPositionReport, timeStamp),
    NMEADUMP_FIELD(AisPositionReport, regional), NMEADUMP_FIELD(AisPositionReport, spare),
    NMEADUMP_FIELD(AisPositionReport, raim),     NMEADUMP_FIELD(AisPositionReport, commState),
};

constexpr FieldDesc kBaseStationReport[] = {
    NMEADUMP_FIELD(AisBaseStationReport, type),   NMEADUMP_FIELD(AisBaseStationReport, repeat),
    NMEADUMP_FIELD(AisBaseStationReport, mmsi),   NMEADUMP_FIELD(AisBaseStationReport, year),
    NMEADUMP_FIELD(AisBaseStationReport, month),  NMEADUMP_FIELD(AisBaseStationReport, day),
    NMEADUMP_FIELD(AisBaseStationReport, hour),   NMEADUMP_FIELD(AisBaseStationReport, minute),
    NMEADUMP_FIELD(AisBaseStationReport, second), NMEADUMP_FIELD(AisBaseStationReport, accuracy),
    NMEADUMP_FIELD(AisBaseStationReport, lon),    NMEADUMP_FIELD(AisBaseStationReport, lat),
    NMEADUMP_FIELD(AisBaseStationReport, epfd),   NMEADUMP_FIELD(AisBaseStationReport, spare),
    NMEADUMP_FIELD(AisBaseStationReport, raim),   NMEADUMP_FIELD(AisBaseStationReport, commState),
};

constexpr FieldDesc kStaticVoyage[] = {
    NMEADUMP_FIELD(AisStaticVoyage, type),        NMEADUMP_FIELD(AisStaticVoyage, repeat),
    NMEADUMP_FIELD(AisStaticVoyage, mmsi),        NMEADUMP_FIELD(AisStaticVoyage, aisVersion),
    NMEADUMP_FIELD(AisStaticVoyage, imo),         NMEADUMP_FIELD(AisStaticVoyage, callSign),
    NMEADUMP_FIELD(AisStaticVoyage, shipName),    NMEADUMP_FIELD(AisStaticVoyage, shipType),
    NMEADUMP_FIELD(AisStaticVoyage, dimensions),  NMEADUMP_FIELD(AisStaticVoyage, epfd),
    NMEADUMP_FIELD(AisStaticVoyage, eta),         NMEADUMP_FIELD(AisStaticVoyage, draught),
    NMEADUMP_FIELD(AisStaticVoyage, destination), NMEADUMP_FIELD(AisStaticVoyage, dte),
    NMEADUMP_FIELD(AisStaticVoyage, spare),
};

// The data area is written from binaryBits, see AisMessageJson.
constexpr FieldDesc kBinaryAddressed[] = {
    NMEADUMP_FIELD(AisBinaryAddressed, type),        NMEADUMP_FIELD(AisBinaryAddressed, repeat),
    NMEADUMP_FIELD(AisBinaryAddressed, mmsi),        NMEADUMP_FIELD(AisBinaryAddressed, sequence),
    NMEADUMP_FIELD(AisBinaryAddressed, destination), NMEADUMP_FIELD(AisBinaryAddressed, retransmit),
    NMEADUMP_FIELD(AisBinaryAddressed, spare),       NMEADUMP_FIELD(AisBinaryAddressed, binaryBits),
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
    NMEADUMP_FIELD(AisBinaryBroadcast, type),       NMEADUMP_FIELD(AisBinaryBroadcast, repeat),
    NMEADUMP_FIELD(AisBinaryBroadcast, mmsi),       NMEADUMP_FIELD(AisBinaryBroadcast, spare),
    NMEADUMP_FIELD(AisBinaryBroadcast, binaryBits),
};

constexpr FieldDesc kSarAircraft[] = {
    NMEADUMP_FIELD(AisSarAircraft, type),      NMEADUMP_FIELD(AisSarAircraft, repeat),
    NMEADUMP_FIELD(AisSarAircraft, mmsi),      NMEADUMP_FIELD(AisSarAircraft, altitude),
    NMEADUMP_FIELD(AisSarAircraft, sog),       NMEADUMP_FIELD(AisSarAircraft, accuracy),
    NMEADUMP_FIELD(AisSarAircraft, lon),       NMEADUMP_FIELD(AisSarAircraft, lat),
    NMEADUMP_FIELD(AisSarAircraft, cog),       NMEADUMP_FIELD(AisSarAircraft, timeStamp),
    NMEADUMP_FIELD(AisSarAircraft, regional),  NMEADUMP_FIELD(AisSarAircraft, dte),
    NMEADUMP_FIELD(AisSarAircraft, spare),     NMEADUMP_FIELD(AisSarAircraft, assigned),
    NMEADUMP_FIELD(AisSarAircraft, raim),      NMEADUMP_FIELD(AisSarAircraft, commSelector),
    NMEADUMP_FIELD(AisSarAircraft, commState),
};

constexpr FieldDesc kUtcInquiry[] = {
    NMEADUMP_FIELD(AisUtcInquiry, type),        NMEADUMP_FIELD(AisUtcInquiry, repeat),
    NMEADUMP_FIELD(AisUtcInquiry, mmsi),        NMEADUMP_FIELD(AisUtcInquiry, spare),
    NMEADUMP_FIELD(AisUtcInquiry, destination), NMEADUMP_FIELD(AisUtcInquiry, spare2),
};

constexpr FieldDesc kSafetyAddressed[] = {
    NMEADUMP_FIELD(AisSafetyAddressed, type),        NMEADUMP_FIELD(AisSafetyAddressed, repeat),
    NMEADUMP_FIELD(AisSafetyAddressed, mmsi),        NMEADUMP_FIELD(AisSafetyAddressed, sequence),
    NMEADUMP_FIELD(AisSafetyAddressed, destination), NMEADUMP_FIELD(AisSafetyAddressed, retransmit),
    NMEADUMP_FIELD(AisSafetyAddressed, spare),       NMEADUMP_FIELD(AisSafetyAddressed, text),
};

constexpr FieldDesc kSafetyBroadcast[] = {
    NMEADUMP_FIELD(AisSafetyBroadcast, type), NMEADUMP_FIELD(AisSafetyBroadcast, repeat),
    NMEADUMP_FIELD(AisSafetyBroadcast, mmsi), NMEADUMP_FIELD(AisSafetyBroadcast, spare),
    NMEADUMP_FIELD(AisSafetyBroadcast, text),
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
    NMEADUMP_FIELD(AisGnssBroadcast, type),      NMEADUMP_FIELD(AisGnssBroadcast, repeat),
    NMEADUMP_FIELD(AisGnssBroadcast, mmsi),      NMEADUMP_FIELD(AisGnssBroadcast, spare),
    NMEADUMP_FIELD(AisGnssBroadcast, lon),       NMEADUMP_FIELD(AisGnssBroadcast, lat),
    NMEADUMP_FIELD(AisGnssBroadcast, spare2),    NMEADUMP_FIELD(AisGnssBroadcast, gnssType),
    NMEADUMP_FIELD(AisGnssBroadcast, stationId), NMEADUMP_FIELD(AisGnssBroadcast, zCount),
    NMEADUMP_FIELD(AisGnssBroadcast, sequence),  NMEADUMP_FIELD(AisGnssBroadcast, words),
    NMEADUMP_FIELD(AisGnssBroadcast, health),
};

constexpr FieldDesc kClassBPosition[] = {
    NMEADUMP_FIELD(AisClassBPosition, type),      NMEADUMP_FIELD(AisClassBPosition, repeat),
    NMEADUMP_FIELD(AisClassBPosition, mmsi),      NMEADUMP_FIELD(AisClassBPosition, regional),
    NMEADUMP_FIELD(AisClassBPosition, sog),       NMEADUMP_FIELD(AisClassBPosition, accuracy),
    NMEADUMP_FIELD(AisClassBPosition, lon),       NMEADUMP_FIELD(AisClassBPosition, lat),
    NMEADUMP_FIELD(AisClassBPosition, cog),       NMEADUMP_FIELD(AisClassBPosition, heading),
    NMEADUMP_FIELD(AisClassBPosition, timeStamp), NMEADUMP_FIELD(AisClassBPosition, regional2),
    NMEADUMP_FIELD(AisClassBPosition, csUnit),    NMEADUMP_FIELD(AisClassBPosition, display),
    NMEADUMP_FIELD(AisClassBPosition, dsc),       NMEADUMP_FIELD(AisClassBPosition, band),
    NMEADUMP_FIELD(AisClassBPosition, message22), NMEADUMP_FIELD(AisClassBPosition, assigned),
    NMEADUMP_FIELD(AisClassBPosition, raim),      NMEADUMP_FIELD(AisClassBPosition, commSelector),
    NMEADUMP_FIELD(AisClassBPosition, commState),
};

constexpr FieldDesc kClassBExtended[] = {
    NMEADUMP_FIELD(AisClassBExtended, type),       NMEADUMP_FIELD(AisClassBExtended, repeat),
    NMEADUMP_FIELD(AisClassBExtended, mmsi),       NMEADUMP_FIELD(AisClassBExtended, regional),
    NMEADUMP_FIELD(AisClassBExtended, sog),        NMEADUMP_FIELD(AisClassBExtended, accuracy),
    NMEADUMP_FIELD(AisClassBExtended, lon),        NMEADUMP_FIELD(AisClassBExtended, lat),
    NMEADUMP_FIELD(AisClassBExtended, cog),        NMEADUMP_FIELD(AisClassBExtended, heading),
    NMEADUMP_FIELD(AisClassBExtended, timeStamp),  NMEADUMP_FIELD(AisClassBExtended, regional2),
    NMEADUMP_FIELD(AisClassBExtended, shipName),   NMEADUMP_FIELD(AisClassBExtended, shipType),
    NMEADUMP_FIELD(AisClassBExtended, dimensions), NMEADUMP_FIELD(AisClassBExtended, epfd),
    NMEADUMP_FIELD(AisClassBExtended, raim),       NMEADUMP_FIELD(AisClassBExtended, dte),
    NMEADUMP_FIELD(AisClassBExtended, assigned),   NMEADUMP_FIELD(AisClassBExtended, spare),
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
    NMEADUMP_FIELD(AisAidToNavigation, aidType),
    NMEADUMP_FIELD(AisAidToNavigation, aidName),
    NMEADUMP_FIELD(AisAidToNavigation, accuracy),
    NMEADUMP_FIELD(AisAidToNavigation, lon),
    NMEADUMP_FIELD(AisAidToNavigation, lat),
    NMEADUMP_FIELD(AisAidToNavigation, dimensions),
    NMEADUMP_FIELD(AisAidToNavigation, epfd),
    NMEADUMP_FIELD(AisAidToNavigation, timeStamp),
    NMEADUMP_FIELD(AisAidToNavigation, offPosition),
    NMEADUMP_FIELD(AisAidToNavigation, regional),
    NMEADUMP_FIELD(AisAidToNavigation, raim),
    NMEADUMP_FIELD(AisAidToNavigation, virtualAid),
    NMEADUMP_FIELD(AisAidToNavigation, assigned),
    NMEADUMP_FIELD(AisAidToNavigation, spare),
    NMEADUMP_FIELD(AisAidToNavigation, nameExtension),
    NMEADUMP_FIELD(AisAidToNavigation, spare2),
};

constexpr FieldDesc kChannelManagement[] = {
    NMEADUMP_FIELD(AisChannelManagement, type),
    NMEADUMP_FIELD(AisChannelManagement, repeat),
    NMEADUMP_FIELD(AisChannelManagement, mmsi),
    NMEADUMP_FIELD(AisChannelManagement, spare),
    NMEADUMP_FIELD(AisChannelManagement, channelA),
    NMEADUMP_FIELD(AisChannelManagement, channelB),
    NMEADUMP_FIELD(AisChannelManagement, txRxMode),
    NMEADUMP_FIELD(AisChannelManagement, power),
    NMEADUMP_FIELD(AisChannelManagement, lonNE),
    NMEADUMP_FIELD(AisChannelManagement, latNE),
    NMEADUMP_FIELD(AisChannelManagement, lonSW),
    NMEADUMP_FIELD(AisChannelManagement, latSW),
    NMEADUMP_FIELD(AisChannelManagement, addressed),
    NMEADUMP_FIELD(AisChannelManagement, bandwidthA),
    NMEADUMP_FIELD(AisChannelManagement, bandwidthB),
    NMEADUMP_FIELD(AisChannelManagement, zoneSize),
    NMEADUMP_FIELD(AisChannelManagement, spare2),
    NMEADUMP_FIELD(AisChannelManagement, destination1),
    NMEADUMP_FIELD(AisChannelManagement, destination2),
};

constexpr FieldDesc kGroupAssignment[] = {
    NMEADUMP_FIELD(AisGroupAssignment, type),        NMEADUMP_FIELD(AisGroupAssignment, repeat),
    NMEADUMP_FIELD(AisGroupAssignment, mmsi),        NMEADUMP_FIELD(AisGroupAssignment, spare),
    NMEADUMP_FIELD(AisGroupAssignment, lonNE),       NMEADUMP_FIELD(AisGroupAssignment, latNE),
    NMEADUMP_FIELD(AisGroupAssignment, lonSW),       NMEADUMP_FIELD(AisGroupAssignment, latSW),
    NMEADUMP_FIELD(AisGroupAssignment, stationType), NMEADUMP_FIELD(AisGroupAssignment, shipType),
    NMEADUMP_FIELD(AisGroupAssignment, spare2),      NMEADUMP_FIELD(AisGroupAssignment, txRxMode),
    NMEADUMP_FIELD(AisGroupAssignment, interval),    NMEADUMP_FIELD(AisGroupAssignment, quietTime),
    NMEADUMP_FIELD(AisGroupAssignment, spare3),
};

constexpr FieldDesc kStaticPartA[] = {
    NMEADUMP_FIELD(AisStaticPartA, type),     NMEADUMP_FIELD(AisStaticPartA, repeat),
    NMEADUMP_FIELD(AisStaticPartA, mmsi),     NMEADUMP_FIELD(AisStaticPartA, partNumber),
    NMEADUMP_FIELD(AisStaticPartA, shipName),
};

constexpr FieldDesc kStaticPartB[] = {
    NMEADUMP_FIELD(AisStaticPartB, type),     NMEADUMP_FIELD(AisStaticPartB, repeat),
    NMEADUMP_FIELD(AisStaticPartB, mmsi),     NMEADUMP_FIELD(AisStaticPartB, partNumber),
    NMEADUMP_FIELD(AisStaticPartB, shipType), NMEADUMP_FIELD(AisStaticPartB, vendorId),
    NMEADUMP_FIELD(AisStaticPartB, callSign), NMEADUMP_FIELD(AisStaticPartB, dimensions),
    NMEADUMP_FIELD(AisStaticPartB, spare),
};

constexpr FieldDesc kSingleSlotAddressed[] = {
    NMEADUMP_FIELD(AisSingleSlotAddressed, type),
    NMEADUMP_FIELD(AisSingleSlotAddressed, repeat),
    NMEADUMP_FIELD(AisSingleSlotAddressed, mmsi),
    NMEADUMP_FIELD(AisSingleSlotAddressed, addressed),
    NMEADUMP_FIELD(AisSingleSlotAddressed, structured),
    NMEADUMP_FIELD(AisSingleSlotAddressed, destination),
    NMEADUMP_FIELD(AisSingleSlotAddressed, dac),
    NMEADUMP_FIELD(AisSingleSlotAddressed, fi),
    NMEADUMP_HEX_FIELD(AisSingleSlotAddressed, data),
};

constexpr FieldDesc kSingleSlotBroadcast[] = {
    NMEADUMP_FIELD(AisSingleSlotBroadcast, type),
    NMEADUMP_FIELD(AisSingleSlotBroadcast, repeat),
    NMEADUMP_FIELD(AisSingleSlotBroadcast, mmsi),
    NMEADUMP_FIELD(AisSingleSlotBroadcast, addressed),
    NMEADUMP_FIELD(AisSingleSlotBroadcast, structured),
    NMEADUMP_FIELD(AisSingleSlotBroadcast, dac),
    NMEADUMP_FIELD(AisSingleSlotBroadcast, fi),
    NMEADUMP_HEX_FIELD(AisSingleSlotBroadcast, data),
};

constexpr FieldDesc kLongRangeBroadcast[] = {
    NMEADUMP_FIELD(AisLongRangeBroadcast, type), NMEADUMP_FIELD(AisLongRangeBroadcast, repeat),
    NMEADUMP_FIELD(AisLongRangeBroadcast, mmsi), NMEADUMP_FIELD(AisLongRangeBroadcast, accuracy),
    NMEADUMP_FIELD(AisLongRangeBroadcast, raim), NMEADUMP_FIELD(AisLongRangeBroadcast, navStatus),
    NMEADUMP_FIELD(AisLongRangeBroadcast, lon),  NMEADUMP_FIELD(AisLongRangeBroadcast, lat),
    NMEADUMP_FIELD(AisLongRangeBroadcast, sog),  NMEADUMP_FIELD(AisLongRangeBroadcast, cog),
    NMEADUMP_FIELD(AisLongRangeBroadcast, gnss), NMEADUMP_FIELD(AisLongRangeBroadcast, spare),
};

// Views by message type; types 24 and 25 are chosen in AisViewFields.
constexpr std::span<const FieldDesc> kViewsByType[] = {
    {},                    // 0
    kPositionReport,       // 1
    kPositionReport,       // 2
    kPositionReport,       // 3
    kBaseStationReport,    // 4
    kStaticVoyage,         // 5
    kBinaryAddressed,      // 6
    kAcknowledge,          // 7
    kBinaryBroadcast,      // 8
    kSarAircraft,          // 9
    kUtcInquiry,           // 10
    kBaseStationReport,    // 11
    kSafetyAddressed,      // 12
    kAcknowledge,          // 13
    kSafetyBroadcast,      // 14
    kInterrogation,        // 15
    kAssignedMode,         // 16
    kGnssBroadcast,        // 17
    kClassBPosition,       // 18
    kClassBExtended,       // 19
    kDataLinkManagement,   // 20
    kAidToNavigation,      // 21
    kChannelManagement,    // 22
    kGroupAssignment,      // 23
    kStaticPartA,          // 24, part B below
    kSingleSlotBroadcast,  // 25, addressed below
    kSingleSlotAddressed,  // 26
    kLongRangeBroadcast,   // 27
};

}  // namespace

std::span<const FieldDesc> AisViewFields(const AisMessage& message) {
    const std::uint8_t type = message.Type();
    if (type == 24 && message.As<AisStaticPartB>().partNumber == 1) {
        return kStaticPartB;
    }
    if (type == 25 && message.As<AisSingleSlotAddressed>().addressed == 1) {
        return kSingleSlotAddressed;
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
    WriteFields(out, message.bytes, sizeof message.bytes, fields, form);
    if (message.Type() == 6) {
        const auto view = message.As<AisBinaryAddressed>();
        const std::size_t length =
            std::min<std::size_t>((view.binaryBits + 7U) / 8U, sizeof view.data);
        out.Key("data");
        out.Hex(view.data, length);
    } else if (message.Type() == 8) {
        const auto view = message.As<AisBinaryBroadcast>();
        const std::size_t length =
            std::min<std::size_t>((view.binaryBits + 7U) / 8U, sizeof view.data);
        out.Key("data");
        out.Hex(view.data, length);
    }
    out.EndObject();
}

}  // namespace tideload::nmeadump
