#include <cmath>
#include <cstdint>
#include <string_view>

#include "body_json.h"
#include "catalogue/navigation_bodies.h"

namespace tideload::nmeadump {

namespace {

constexpr double kReal = kRealNotAvailable;
constexpr std::int64_t kMaxStation = 1023;

// GNS keeps its satellite count as the text of the field: its digits as a
// number, null when empty or not a number.
void WriteDigitsAsInteger(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key(field.JsonName(JsonForm::Plain));
    const std::string_view text = BoundedText(reinterpret_cast<const char*>(at), field.count);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
        out.Null();
        return;
    }
    std::int64_t value = 0;
    for (const char digit : text) {
        value = value * 10 + (digit - '0');
    }
    out.Int(value);
}

// GNS keeps its station number as a real number: a whole number of 0..1023
// as an integer, anything else (the sentinel among it) as null.
void WriteStationNumber(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    out.Key(field.JsonName(JsonForm::Plain));
    const double value = NumericValue(field, at);
    if (IsNotAvailable(field, value) || !(value >= 0 && value <= kMaxStation) ||
        value != std::trunc(value)) {
        out.Null();
        return;
    }
    out.Int(static_cast<std::int64_t>(value));
}

// ZDA's year, month and day as one date.
void WriteZdaDate(JsonWriter& out, const FieldDesc& field, const unsigned char* at) {
    const auto zda = BodyOf<ZdaBody>(field, at);
    out.Key(field.JsonName(JsonForm::Plain));
    WriteDate(out, zda.year, zda.month, zda.day);
}

constexpr FieldDesc kDtm[] = {
    NMEADUMP_FIELD(DtmBody, localDatum).BlanksTrimmed(),
    NMEADUMP_FIELD(DtmBody, localSubdivision),
    NMEADUMP_FIELD(DtmBody, latOffset),
    NMEADUMP_FIELD(DtmBody, lonOffset),
    NMEADUMP_FIELD(DtmBody, altOffset),
    NMEADUMP_FIELD(DtmBody, referenceDatum).BlanksTrimmed(),
};

// System and signal identifiers read 0 when their field is empty or the
// sentence is of an older form without it. No system has 0; a signal 0 (all
// signals) cannot be told from an empty field, and is null with it.
constexpr FieldDesc kGbs[] = {
    NMEADUMP_FIELD(GbsBody, utcTime),
    NMEADUMP_FIELD(GbsBody, latError).NullAt(kReal),
    NMEADUMP_FIELD(GbsBody, lonError).NullAt(kReal),
    NMEADUMP_FIELD(GbsBody, altError).NullAt(kReal),
    NMEADUMP_FIELD(GbsBody, failedSatellite).NullAt(255),
    NMEADUMP_FIELD(GbsBody, missProbability).NullAt(kReal),
    NMEADUMP_FIELD(GbsBody, biasEstimate).NullAt(kReal),
    NMEADUMP_FIELD(GbsBody, biasDeviation).NullAt(kReal),
    NMEADUMP_FIELD(GbsBody, systemId).NullAt(0),
    NMEADUMP_FIELD(GbsBody, signalId).NullAt(0),
};

constexpr FieldDesc kGga[] = {
    NMEADUMP_FIELD(GgaBody, utcTime),
    NMEADUMP_FIELD(GgaBody, position),
    NMEADUMP_FIELD(GgaBody, quality).NullAt(128),
    NMEADUMP_FIELD(GgaBody, satellitesUsed).NullAt(-128),
    NMEADUMP_FIELD(GgaBody, hdop).NullAt(kReal),
    NMEADUMP_FIELD(GgaBody, altitude).NullAt(kReal),
    NMEADUMP_FIELD(GgaBody, altitudeUnit),
    NMEADUMP_FIELD(GgaBody, geoidSeparation).NullAt(kReal),
    NMEADUMP_FIELD(GgaBody, separationUnit),
    NMEADUMP_FIELD(GgaBody, dgpsAge).NullAt(kReal),
    NMEADUMP_FIELD(GgaBody, dgpsStation).NullAt(-1),
};

constexpr FieldDesc kGll[] = {
    NMEADUMP_FIELD(GllBody, position),
    NMEADUMP_FIELD(GllBody, utcTime),
    NMEADUMP_FIELD(GllBody, status),
    NMEADUMP_FIELD(GllBody, mode),
};

constexpr FieldDesc kGns[] = {
    NMEADUMP_FIELD(GnsBody, utcTime),
    NMEADUMP_FIELD(GnsBody, position),
    NMEADUMP_FIELD(GnsBody, mode).BlanksTrimmed(),
    NMEADUMP_FIELD(GnsBody, satellitesUsed).WrittenBy(WriteDigitsAsInteger),
    NMEADUMP_FIELD(GnsBody, hdop).NullAt(kReal),
    NMEADUMP_FIELD(GnsBody, altitude).NullAt(kReal),
    NMEADUMP_FIELD(GnsBody, geoidSeparation).NullAt(kReal),
    NMEADUMP_FIELD(GnsBody, dgpsAge).NullAt(kReal),
    NMEADUMP_FIELD(GnsBody, dgpsStation).NullAt(kReal).WrittenBy(WriteStationNumber),
    NMEADUMP_FIELD(GnsBody, navStatus),
};

constexpr FieldDesc kGrs[] = {
    NMEADUMP_FIELD(GrsBody, utcTime),
    NMEADUMP_FIELD(GrsBody, mode),
    NMEADUMP_FIELD(GrsBody, residuals).NullAt(kReal),
};

constexpr FieldDesc kGsa[] = {
    NMEADUMP_FIELD(GsaBody, selectionMode),
    NMEADUMP_FIELD(GsaBody, fixMode).NullAt(0),
    NMEADUMP_FIELD(GsaBody, satelliteIds).NullAt(-128),
    NMEADUMP_FIELD(GsaBody, pdop).NullAt(kReal),
    NMEADUMP_FIELD(GsaBody, hdop).NullAt(kReal),
    NMEADUMP_FIELD(GsaBody, vdop).NullAt(kReal),
    NMEADUMP_FIELD(GsaBody, systemId).NullAt(0),
};

constexpr FieldDesc kGst[] = {
    NMEADUMP_FIELD(GstBody, utcTime),
    NMEADUMP_FIELD(GstBody, rmsDeviation).NullAt(kReal),
    NMEADUMP_FIELD(GstBody, majorDeviation).NullAt(kReal),
    NMEADUMP_FIELD(GstBody, minorDeviation).NullAt(kReal),
    NMEADUMP_FIELD(GstBody, majorOrientation).NullAt(kReal),
    NMEADUMP_FIELD(GstBody, latDeviation).NullAt(kReal),
    NMEADUMP_FIELD(GstBody, lonDeviation).NullAt(kReal),
    NMEADUMP_FIELD(GstBody, altDeviation).NullAt(kReal),
};

constexpr FieldDesc kGsv[] = {
    NMEADUMP_FIELD(GsvBody, messageCount),
    NMEADUMP_FIELD(GsvBody, messageNumber),
    NMEADUMP_FIELD(GsvBody, satellitesInView),
    NMEADUMP_FIELD(GsvBody, satelliteCount),
    NMEADUMP_FIELD(GsvBody, satelliteIds).NullAt(-128),
    NMEADUMP_FIELD(GsvBody, elevations).NullAt(-128),
    NMEADUMP_FIELD(GsvBody, azimuths).NullAt(-1),
    NMEADUMP_FIELD(GsvBody, snrs).NullAt(-128),
    NMEADUMP_FIELD(GsvBody, signalId).NullAt(0),
};

constexpr FieldDesc kRmc[] = {
    NMEADUMP_FIELD(RmcBody, utcTime),
    NMEADUMP_FIELD(RmcBody, status),
    NMEADUMP_FIELD(RmcBody, position),
    NMEADUMP_FIELD(RmcBody, speedKnots).NullAt(kReal),
    NMEADUMP_FIELD(RmcBody, courseTrue).NullAt(kReal),
    NMEADUMP_FIELD(RmcBody, date),
    NMEADUMP_FIELD(RmcBody, magneticVariation).NullAt(kReal),
    NMEADUMP_FIELD(RmcBody, variationDirection),
    NMEADUMP_FIELD(RmcBody, mode),
    NMEADUMP_FIELD(RmcBody, navStatus),
};

constexpr FieldDesc kVtg[] = {
    NMEADUMP_FIELD(VtgBody, courseTrue).NullAt(kReal),
    NMEADUMP_FIELD(VtgBody, trueMark),
    NMEADUMP_FIELD(VtgBody, courseMagnetic).NullAt(kReal),
    NMEADUMP_FIELD(VtgBody, magneticMark),
    NMEADUMP_FIELD(VtgBody, speedKnots).NullAt(kReal),
    NMEADUMP_FIELD(VtgBody, knotsMark),
    NMEADUMP_FIELD(VtgBody, speedKmh).NullAt(kReal),
    NMEADUMP_FIELD(VtgBody, kmhMark),
    NMEADUMP_FIELD(VtgBody, mode),
};

// The plain form has one date where the record has three members.
constexpr FieldDesc kZda[] = {
    NMEADUMP_FIELD(ZdaBody, utcTime),
    NMEADUMP_FIELD(ZdaBody, year).Named("date").WrittenBy(WriteZdaDate),
    NMEADUMP_FIELD(ZdaBody, month).WrittenBy(WriteNoMembers),
    NMEADUMP_FIELD(ZdaBody, day).WrittenBy(WriteNoMembers),
    NMEADUMP_FIELD(ZdaBody, zoneHours).NullAt(-128),
    NMEADUMP_FIELD(ZdaBody, zoneMinutes).NullAt(-128),
};

constexpr FieldDesc kHdt[] = {
    NMEADUMP_FIELD(HdtBody, heading).NullAt(kHeadingNotAvailable),
    NMEADUMP_FIELD(HdtBody, trueMark),
};

constexpr FieldDesc kRot[] = {
    NMEADUMP_FIELD(RotBody, rateOfTurn).NullAt(kReal),
    NMEADUMP_FIELD(RotBody, status),
};

constexpr FieldDesc kVbw[] = {
    NMEADUMP_FIELD(VbwBody, waterSpeedLong),   NMEADUMP_FIELD(VbwBody, waterSpeedTrans),
    NMEADUMP_FIELD(VbwBody, waterStatus),      NMEADUMP_FIELD(VbwBody, groundSpeedLong),
    NMEADUMP_FIELD(VbwBody, groundSpeedTrans), NMEADUMP_FIELD(VbwBody, groundStatus),
};

constexpr FieldDesc kOsd[] = {
    NMEADUMP_FIELD(OsdBody, heading),    NMEADUMP_FIELD(OsdBody, headingStatus),
    NMEADUMP_FIELD(OsdBody, course),     NMEADUMP_FIELD(OsdBody, courseReference),
    NMEADUMP_FIELD(OsdBody, speed),      NMEADUMP_FIELD(OsdBody, speedReference),
    NMEADUMP_FIELD(OsdBody, set),        NMEADUMP_FIELD(OsdBody, drift),
    NMEADUMP_FIELD(OsdBody, speedUnits),
};

constexpr FieldDesc kRma[] = {
    NMEADUMP_FIELD(RmaBody, position),
    NMEADUMP_FIELD(RmaBody, status),
};

constexpr FieldDesc kWpl[] = {
    NMEADUMP_FIELD(WplBody, position),
    NMEADUMP_FIELD(WplBody, waypointId).BlanksTrimmed(),
};

constexpr BodyFields kBodies[] = {
    {"DTM", kDtm}, {"GBS", kGbs}, {"GGA", kGga}, {"GLL", kGll}, {"GNS", kGns}, {"GRS", kGrs},
    {"GSA", kGsa}, {"GST", kGst}, {"GSV", kGsv}, {"RMC", kRmc}, {"VTG", kVtg}, {"ZDA", kZda},
    {"HDT", kHdt}, {"ROT", kRot}, {"VBW", kVbw}, {"OSD", kOsd}, {"RMA", kRma}, {"WPL", kWpl},
};

}  // namespace

std::span<const BodyFields> NavigationBodies() {
    return kBodies;
}

}  // namespace tideload::nmeadump
