#include "body_json.h"
#include "catalogue/navigation_bodies.h"

namespace tideload::nmeadump {

namespace {

constexpr FieldDesc kDtm[] = {
    NMEADUMP_FIELD(DtmBody, localDatum), NMEADUMP_FIELD(DtmBody, localSubdivision),
    NMEADUMP_FIELD(DtmBody, latOffset),  NMEADUMP_FIELD(DtmBody, lonOffset),
    NMEADUMP_FIELD(DtmBody, altOffset),  NMEADUMP_FIELD(DtmBody, referenceDatum),
};

constexpr FieldDesc kGbs[] = {
    NMEADUMP_FIELD(GbsBody, utcTime),         NMEADUMP_FIELD(GbsBody, latError),
    NMEADUMP_FIELD(GbsBody, lonError),        NMEADUMP_FIELD(GbsBody, altError),
    NMEADUMP_FIELD(GbsBody, failedSatellite), NMEADUMP_FIELD(GbsBody, missProbability),
    NMEADUMP_FIELD(GbsBody, biasEstimate),    NMEADUMP_FIELD(GbsBody, biasDeviation),
    NMEADUMP_FIELD(GbsBody, systemId),        NMEADUMP_FIELD(GbsBody, signalId),
};

constexpr FieldDesc kGga[] = {
    NMEADUMP_FIELD(GgaBody, utcTime),        NMEADUMP_FIELD(GgaBody, position),
    NMEADUMP_FIELD(GgaBody, quality),        NMEADUMP_FIELD(GgaBody, satellitesUsed),
    NMEADUMP_FIELD(GgaBody, hdop),           NMEADUMP_FIELD(GgaBody, altitude),
    NMEADUMP_FIELD(GgaBody, altitudeUnit),   NMEADUMP_FIELD(GgaBody, geoidSeparation),
    NMEADUMP_FIELD(GgaBody, separationUnit), NMEADUMP_FIELD(GgaBody, dgpsAge),
    NMEADUMP_FIELD(GgaBody, dgpsStation),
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
    NMEADUMP_FIELD(GnsBody, mode),
    NMEADUMP_FIELD(GnsBody, satellitesUsed),
    NMEADUMP_FIELD(GnsBody, hdop),
    NMEADUMP_FIELD(GnsBody, altitude),
    NMEADUMP_FIELD(GnsBody, geoidSeparation),
    NMEADUMP_FIELD(GnsBody, dgpsAge),
    NMEADUMP_FIELD(GnsBody, dgpsStation),
    NMEADUMP_FIELD(GnsBody, navStatus),
};

constexpr FieldDesc kGrs[] = {
    NMEADUMP_FIELD(GrsBody, utcTime),
    NMEADUMP_FIELD(GrsBody, mode),
    NMEADUMP_FIELD(GrsBody, residuals),
};

constexpr FieldDesc kGsa[] = {
    NMEADUMP_FIELD(GsaBody, selectionMode), NMEADUMP_FIELD(GsaBody, fixMode),
    NMEADUMP_FIELD(GsaBody, satelliteIds),  NMEADUMP_FIELD(GsaBody, pdop),
    NMEADUMP_FIELD(GsaBody, hdop),          NMEADUMP_FIELD(GsaBody, vdop),
    NMEADUMP_FIELD(GsaBody, systemId),
};

constexpr FieldDesc kGst[] = {
    NMEADUMP_FIELD(GstBody, utcTime),          NMEADUMP_FIELD(GstBody, rmsDeviation),
    NMEADUMP_FIELD(GstBody, majorDeviation),   NMEADUMP_FIELD(GstBody, minorDeviation),
    NMEADUMP_FIELD(GstBody, majorOrientation), NMEADUMP_FIELD(GstBody, latDeviation),
    NMEADUMP_FIELD(GstBody, lonDeviation),     NMEADUMP_FIELD(GstBody, altDeviation),
};

constexpr FieldDesc kGsv[] = {
    NMEADUMP_FIELD(GsvBody, messageCount),     NMEADUMP_FIELD(GsvBody, messageNumber),
    NMEADUMP_FIELD(GsvBody, satellitesInView), NMEADUMP_FIELD(GsvBody, satelliteCount),
    NMEADUMP_FIELD(GsvBody, satelliteIds),     NMEADUMP_FIELD(GsvBody, elevations),
    NMEADUMP_FIELD(GsvBody, azimuths),         NMEADUMP_FIELD(GsvBody, snrs),
    NMEADUMP_FIELD(GsvBody, signalId),
};

constexpr FieldDesc kRmc[] = {
    NMEADUMP_FIELD(RmcBody, utcTime),
    NMEADUMP_FIELD(RmcBody, status),
    NMEADUMP_FIELD(RmcBody, position),
    NMEADUMP_FIELD(RmcBody, speedKnots),
    NMEADUMP_FIELD(RmcBody, courseTrue),
    NMEADUMP_FIELD(RmcBody, date),
    NMEADUMP_FIELD(RmcBody, magneticVariation),
    NMEADUMP_FIELD(RmcBody, variationDirection),
    NMEADUMP_FIELD(RmcBody, mode),
    NMEADUMP_FIELD(RmcBody, navStatus),
};

constexpr FieldDesc kVtg[] = {
    NMEADUMP_FIELD(VtgBody, courseTrue),     NMEADUMP_FIELD(VtgBody, trueMark),
    NMEADUMP_FIELD(VtgBody, courseMagnetic), NMEADUMP_FIELD(VtgBody, magneticMark),
    NMEADUMP_FIELD(VtgBody, speedKnots),     NMEADUMP_FIELD(VtgBody, knotsMark),
    NMEADUMP_FIELD(VtgBody, speedKmh),       NMEADUMP_FIELD(VtgBody, kmhMark),
    NMEADUMP_FIELD(VtgBody, mode),
};

constexpr FieldDesc kZda[] = {
    NMEADUMP_FIELD(ZdaBody, utcTime),   NMEADUMP_FIELD(ZdaBody, year),
    NMEADUMP_FIELD(ZdaBody, month),     NMEADUMP_FIELD(ZdaBody, day),
    NMEADUMP_FIELD(ZdaBody, zoneHours), NMEADUMP_FIELD(ZdaBody, zoneMinutes),
};

constexpr FieldDesc kHdt[] = {
    NMEADUMP_FIELD(HdtBody, heading),
    NMEADUMP_FIELD(HdtBody, trueMark),
};

constexpr FieldDesc kRot[] = {
    NMEADUMP_FIELD(RotBody, rateOfTurn),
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
    NMEADUMP_FIELD(WplBody, waypointId),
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
