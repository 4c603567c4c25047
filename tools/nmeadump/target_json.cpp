#include <utility>

#include "ais_json.h"

namespace tideload::nmeadump {

namespace {

// Every member but the two 4-bit fields, which WriteAisTarget adds by hand.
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

// The plain form's members that are one member of the entry each; the
// packed and the conditional ones are written by WriteAisTarget around them.
// An entry holds 361 as its course until a report says otherwise.
constexpr FieldDesc kTargetMotionFields[] = {
    NMEADUMP_FIELD(AisTarget, lon).Named("longitude").NullBeyond(180),
    NMEADUMP_FIELD(AisTarget, lat).Named("latitude").NullBeyond(90),
    NMEADUMP_FIELD(AisTarget, sog).Named("speedKnots").NullFrom(kAisSpeedNotAvailable),
    NMEADUMP_FIELD(AisTarget, cog).Named("courseTrue").NullFrom(360),
    NMEADUMP_FIELD(AisTarget, heading).NullFrom(360),
};

// Only a class A station's position report carries a rate of turn.
constexpr FieldDesc kTargetRateOfTurn = NMEADUMP_FIELD(AisTarget, rot);

constexpr FieldDesc kTargetNameFields[] = {
    NMEADUMP_FIELD(AisTarget, shipName).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisTarget, callSign).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisTarget, shipType).NullAt(0),
};

constexpr FieldDesc kTargetVoyageFields[] = {
    NMEADUMP_FIELD(AisTarget, aisVersion),
    NMEADUMP_FIELD(AisTarget, draught).NullAt(0),
    NMEADUMP_FIELD(AisTarget, destination).WrittenBy(WriteSixBitText),
    NMEADUMP_FIELD(AisTarget, vendorId).WrittenBy(WriteSixBitText),
};

constexpr FieldDesc kTargetCountFields[] = {
    NMEADUMP_FIELD(AisTarget, vdmCount),
    NMEADUMP_FIELD(AisTarget, vdoCount),
};

constexpr float kAltitudeNotAvailable = 4095.0F;

void WriteRows(JsonWriter& out, const AisTarget& target, std::span<const FieldDesc> rows,
               JsonForm form) {
    WriteFields(out, reinterpret_cast<const unsigned char*>(&target), sizeof target, rows, form);
}

void WriteBit(JsonWriter& out, const char* name, std::uint8_t flags, std::uint8_t bit) {
    out.Key(name);
    out.Int((flags & bit) != 0 ? 1 : 0);
}

// The class B flags only mean something for a class B station.
void WriteClassBFlags(JsonWriter& out, const AisTarget& target) {
    const std::pair<const char*, std::uint8_t> flags[] = {
        {"assigned", kAisClassBAssigned}, {"csUnit", kAisClassBCsUnit},
        {"display", kAisClassBDisplay},   {"dsc", kAisClassBDsc},
        {"band", kAisClassBBand},         {"message22", kAisClassBMessage22},
    };
    for (const auto& [name, bit] : flags) {
        if (target.category == kAisClassB) {
            WriteBit(out, name, target.classBFlags, bit);
        } else {
            out.Key(name);
            out.Null();
        }
    }
}

// A stamp the entry never got (year 0) is null as a whole.
void WriteStamp(JsonWriter& out, const char* dateName, const CalendarDate& date,
                const char* timeName, const TimeOfDay& time) {
    out.Key(dateName);
    if (date.year == 0) {
        out.Null();
        out.Key(timeName);
        out.Null();
        return;
    }
    out.BeginObject();
    WriteFields(out, reinterpret_cast<const unsigned char*>(&date), sizeof date,
                kCalendarDateFields, JsonForm::Plain);
    out.EndObject();
    out.Key(timeName);
    out.BeginObject();
    WriteFields(out, reinterpret_cast<const unsigned char*>(&time), sizeof time, kTimeOfDayFields,
                JsonForm::Plain);
    out.EndObject();
}

void WritePlainTarget(JsonWriter& out, const AisTarget& target) {
    WriteBit(out, "accuracy", target.flags, kAisFlagAccuracy);
    WriteBit(out, "raim", target.flags, kAisFlagRaim);
    WriteBit(out, "dte", target.flags, kAisFlagDte);
    WriteRows(out, target, kTargetMotionFields, JsonForm::Plain);
    const bool hasRateOfTurn = target.category == kAisClassA || target.category == kAisSart;
    WriteRateOfTurn(out, kTargetRateOfTurn,
                    hasRateOfTurn
                        ? reinterpret_cast<const unsigned char*>(&target) + kTargetRateOfTurn.offset
                        : nullptr);
    WriteRows(out, target, kTargetNameFields, JsonForm::Plain);
    out.Key("dimensions");
    WriteShipDimensions(out, target.dimA, target.dimB, target.dimC, target.dimD);
    out.Key("imo");
    if (target.imo == 0) {
        out.Null();
    } else {
        out.Int(target.imo);
    }
    // A cleared entry holds 0 in every part: no ETA was heard.
    out.Key("eta");
    if (target.etaMonth == 0 && target.etaDay == 0 && target.etaHour == 0 &&
        target.etaMinute == 0) {
        out.Null();
    } else {
        WriteEtaParts(out, target.etaMonth, target.etaDay, target.etaHour, target.etaMinute);
    }
    WriteRows(out, target, kTargetVoyageFields, JsonForm::Plain);
    WriteClassBFlags(out, target);
    // Only a SAR aircraft reports an altitude.
    out.Key("altitude");
    if (target.category != kAisSarAircraft || target.altitude == kAltitudeNotAvailable) {
        out.Null();
    } else {
        out.Float(target.altitude);
    }
    WriteStamp(out, "firstSeenDate", target.firstSeenDate, "firstSeenTime", target.firstSeenTime);
    WriteStamp(out, "lastSeenDate", target.lastSeenDate, "lastSeenTime", target.lastSeenTime);
    WriteRows(out, target, kTargetCountFields, JsonForm::Plain);
}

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
    if (form == JsonForm::Plain && target.epfd == 0) {
        out.Null();
    } else {
        out.Int(target.epfd);
    }
    if (form == JsonForm::Raw) {
        WriteRows(out, target, kTargetFields, form);
    } else {
        WritePlainTarget(out, target);
    }
    out.EndObject();
}

}  // namespace tideload::nmeadump
