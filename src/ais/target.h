#pragma once

// One station of the AIS target table and the table itself.

#include <cstdint>

#include "sentence/field_codecs.h"

namespace tideload {

inline constexpr int kAisTargetCapacity = 2250;

enum AisTargetCategory : std::uint8_t {
    kAisFixedStation = 0,
    kAisSarAircraft = 1,
    kAisAidToNavigation = 2,
    kAisClassA = 3,
    kAisClassB = 4,
    kAisSart = 5,
    kAisEmptyEntry = 6,
};

// Bits of AisTarget::flags.
inline constexpr std::uint8_t kAisFlagAccuracy = 0x01;
inline constexpr std::uint8_t kAisFlagRaim = 0x02;
inline constexpr std::uint8_t kAisFlagDte = 0x04;

// Bits of AisTarget::classBFlags.
inline constexpr std::uint8_t kAisClassBAssigned = 0x01;
inline constexpr std::uint8_t kAisClassBCsUnit = 0x02;
inline constexpr std::uint8_t kAisClassBDisplay = 0x04;
inline constexpr std::uint8_t kAisClassBDsc = 0x08;
inline constexpr std::uint8_t kAisClassBBand = 0x10;
inline constexpr std::uint8_t kAisClassBMessage22 = 0x20;

struct AisTarget {
    std::uint8_t category;  // AisTargetCategory
    std::uint32_t mmsi;
    std::uint8_t epfd : 4;       // position fixing device (low half)
    std::uint8_t navStatus : 4;  // navigational status (high half)
    std::uint8_t flags;
    float lon;      // degrees, 181 not available
    float lat;      // degrees, 91 not available
    float sog;      // knots
    float cog;      // degrees, 361 not available
    float heading;  // degrees, 511 not available
    char shipName[21];
    char callSign[8];
    std::uint8_t shipType;
    std::uint8_t dimD;
    std::uint8_t dimC;
    std::uint16_t dimB;
    std::uint16_t dimA;
    std::uint32_t imo;
    float rot;
    std::uint8_t etaMinute;
    std::uint8_t etaHour;
    std::uint8_t etaDay;
    std::uint8_t etaMonth;
    std::uint8_t aisVersion;
    float draught;  // metres
    char destination[21];
    char vendorId[8];  // as received
    std::uint8_t classBFlags;
    float altitude;  // metres
    CalendarDate lastSeenDate;
    TimeOfDay lastSeenTime;
    CalendarDate firstSeenDate;
    TimeOfDay firstSeenTime;
    std::uint32_t vdmCount;
    std::uint32_t vdoCount;
};

// Entry 0 is own ship; targetCount counts it from the start.
struct AisTargetTable {
    AisTarget targets[kAisTargetCapacity];
    std::int32_t targetCount;
};

}  // namespace tideload
