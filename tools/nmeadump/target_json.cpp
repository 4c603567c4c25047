#include "ais_json.h"

namespace tideload::nmeadump {

namespace {

// Every member but the two 4-bit fields, which AisTargetJson adds by hand.
constexpr FieldDesc kTargetFields[] = {
    NMEADUMP_FIELD(AisTarget, shipName),      NMEADUMP_FIELD(AisTarget, callSign),
    NMEADUMP_FIELD(AisTarget, flags),         NMEADUMP_FIELD(AisTarget, lon),
    NMEADUMP_FIELD(AisTarget, lat),           NMEADUMP_FIELD(AisTarget, sog),
    NMEADUMP_FIELD(AisTarget, cog),           NMEADUMP_FIELD(AisTarget, heading),
    NMEADUMP_FIELD(AisTarget, rot),           NMEADUMP_FIELD(AisTarget, shipType),
    NMEADUMP_FIELD(AisTarget, dimA),          NMEADUMP_FIELD(AisTarget, dimB),
    NMEADUMP_FIELD(AisTarget, dimC),          NMEADUMP_FIELD(AisTarget, dimD),
    NMEADUMP_FIELD(AisTarget, imo),           NMEADUMP_FIELD(AisTarget, etaMonth),
    NMEADUMP_FIELD(AisTarget, etaDay),        NMEADUMP_FIELD(AisTarget, etaHour),
    NMEADUMP_FIELD(AisTarget, etaMinute),     NMEADUMP_FIELD(AisTarget, aisVersion),
    NMEADUMP_FIELD(AisTarget, draught),       NMEADUMP_FIELD(AisTarget, destination),
    NMEADUMP_FIELD(AisTarget, vendorId),      NMEADUMP_FIELD(AisTarget, classBFlags),
    NMEADUMP_FIELD(AisTarget, altitude),      NMEADUMP_FIELD(AisTarget, firstSeenDate),
    NMEADUMP_FIELD(AisTarget, firstSeenTime), NMEADUMP_FIELD(AisTarget, lastSeenDate),
    NMEADUMP_FIELD(AisTarget, lastSeenTime),  NMEADUMP_FIELD(AisTarget, vdmCount),
    NMEADUMP_FIELD(AisTarget, vdoCount),
};

}  // namespace

void WriteAisTarget(JsonWriter& out, const AisTarget& target, int index, JsonForm form) {
    out.BeginObject();
    out.Key("target");
    out.Int(index);
    out.Key("category");
    out.Int(target.category);
    out.Key("mmsi");
    out.Int(target.mmsi);
    out.Key("navStatus");
    out.Int(target.navStatus);
    out.Key("epfd");
    out.Int(target.epfd);
    WriteFields(out, reinterpret_cast<const unsigned char*>(&target), sizeof target, kTargetFields,
                form);
    out.EndObject();
}

}  // namespace tideload::nmeadump
