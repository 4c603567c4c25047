#pragma once

// Body layouts of the navigation sentences: position, time and satellite
// sentences, heading and speed sentences, and OSD, RMA, WPL. Each is packed
// in sentence order unless its comment says otherwise; sentinels mark fields
// that were empty on the line.

#include <cstdint>

#include "sentence/field_codecs.h"

namespace tideload {

#pragma pack(push, 1)

// Real numbers of the navigation bodies that were empty read as this.
inline constexpr float kRealNotAvailable = -100000.0f;
// An empty HDT heading.
inline constexpr float kHeadingNotAvailable = 511.0f;
// An empty mark field (VTG marks, RMC variation direction).
inline constexpr char kMarkNotAvailable = static_cast<char>(-128);

inline constexpr int kDatumRoom = 4;

struct DtmBody {
    char localDatum[kDatumRoom];  // a single space when the field was empty
    char localSubdivision;        // 0 when empty
    float latOffset;              // minutes; 0 when empty
    float lonOffset;
    float altOffset;  // metres
    char referenceDatum[kDatumRoom];
};

struct GbsBody {
    TimeOfDay utcTime;
    float latError;
    float lonError;
    float altError;
    std::uint8_t failedSatellite;  // 255 when empty
    float missProbability;
    float biasEstimate;
    float biasDeviation;
    std::uint8_t systemId;  // 4.1 form; 0 when empty or absent
    std::uint8_t signalId;  // 4.1 form; 0 when empty or absent
};

struct GgaBody {
    TimeOfDay utcTime;
    Position position;
    std::uint8_t quality;  // 128 when empty
    std::int8_t
        satellitesUsed;  // 0..99 (multi-constellation fixes use more than 12), -128 when empty
    float hdop;          // 0..99.9
    float altitude;
    char altitudeUnit;
    float geoidSeparation;
    char separationUnit;
    float dgpsAge;
    std::int16_t dgpsStation;  // 0..1023, -1 when empty
};

struct GllBody {
    Position position;
    TimeOfDay utcTime;
    char status;
    char mode;
};

struct GnsBody {
    TimeOfDay utcTime;
    Position position;
    char mode[2];            // first two characters of the field
    char satellitesUsed[2];  // kept as text
    float hdop;              // 0..99.9
    float altitude;
    float geoidSeparation;
    float dgpsAge;
    float dgpsStation;
    char navStatus;  // 4.1 form; a space when empty or absent
};

inline constexpr int kGrsResidualCount = 12;

struct GrsBody {
    TimeOfDay utcTime;
    char mode;
    float residuals[kGrsResidualCount];
};

inline constexpr int kGsaSatelliteCount = 12;

struct GsaBody {
    char selectionMode;
    std::uint8_t fixMode;
    // Numbers above 127 (SBAS, QZSS, BeiDou) come from multi-constellation
    // receivers. -128 when empty.
    std::int16_t satelliteIds[kGsaSatelliteCount];
    float pdop;
    float hdop;
    float vdop;
    std::uint8_t systemId;  // 4.1 form; 0 when empty or absent
};

struct GstBody {
    TimeOfDay utcTime;
    float rmsDeviation;
    float majorDeviation;
    float minorDeviation;
    float majorOrientation;
    float latDeviation;
    float lonDeviation;
    float altDeviation;
};

inline constexpr int kGsvSatelliteMax = 4;

// Memory order groups the satellites' values by kind; on the line each
// satellite's identifier, elevation, azimuth and SNR follow one another.
struct GsvBody {
    std::int8_t messageCount;   // 0..9
    std::int8_t messageNumber;  // 0..9
    std::uint8_t satellitesInView;
    std::uint8_t satelliteCount;                  // 0..4, from the number of fields
    std::int16_t satelliteIds[kGsvSatelliteMax];  // -128 when empty; above 127 too
    std::int8_t elevations[kGsvSatelliteMax];     // 0..90
    std::int16_t azimuths[kGsvSatelliteMax];      // 0..359, -1 when empty
    std::int8_t snrs[kGsvSatelliteMax];           // 0..99
    std::uint8_t signalId;                        // 4.1 form; 0 when empty or absent
};

struct RmcBody {
    TimeOfDay utcTime;
    char status;
    Position position;
    float speedKnots;
    float courseTrue;
    CalendarDate date;
    float magneticVariation;  // its sign ignores the direction field
    char variationDirection;  // kMarkNotAvailable when empty
    char mode;
    char navStatus;  // 4.1 form; a space when empty or absent
};

struct VtgBody {
    float courseTrue;
    char trueMark;
    float courseMagnetic;
    char magneticMark;
    float speedKnots;
    char knotsMark;
    float speedKmh;
    char kmhMark;
    char mode;
};

// Memory order differs from the line, where day and month precede the year.
struct ZdaBody {
    TimeOfDay utcTime;
    std::int16_t year;        // -1 when empty
    std::int8_t month;        // 1..12
    std::int8_t day;          // 1..31
    std::int8_t zoneHours;    // -13..13
    std::int8_t zoneMinutes;  // 0..59
};

struct HdtBody {
    float heading;  // kHeadingNotAvailable when empty
    char trueMark;
};

struct RotBody {
    float rateOfTurn;
    char status;
};

struct VbwBody {
    float waterSpeedLong;
    float waterSpeedTrans;
    char waterStatus;
    float groundSpeedLong;
    float groundSpeedTrans;
    char groundStatus;
};

struct OsdBody {
    float heading;
    char headingStatus;
    float course;
    char courseReference;
    float speed;
    char speedReference;
    float set;
    float drift;
    char speedUnits;
};

// Memory order: the position first although the status leads on the line.
struct RmaBody {
    Position position;
    char status;
};

inline constexpr int kWaypointIdRoom = 83 - static_cast<int>(sizeof(Position));

struct WplBody {
    Position position;
    char waypointId[kWaypointIdRoom];  // fills the rest of the body
};

#pragma pack(pop)

static_assert(sizeof(GgaBody) <= 83 && sizeof(GnsBody) <= 83 && sizeof(GrsBody) <= 83);
static_assert(sizeof(WplBody) == 83, "the waypoint identifier fills the body");

}  // namespace tideload
