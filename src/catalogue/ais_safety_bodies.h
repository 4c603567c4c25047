#pragma once

// Body layouts of the AIS and safety sentences other than the encapsulation
// sentences (VDM, VDO, ABM, BBM share EncapsulationBody): text, alarm and
// acknowledgement, channel management, static and voyage data, and the
// AIQ / Smg pair. Packed in sentence order.

#include <cstdint>

#include "sentence/field_codecs.h"

namespace tideload {

#pragma pack(push, 1)

inline constexpr std::int8_t kSignedByteNotAvailable = -128;

inline constexpr int kTxtTextRoom = 62;

struct TxtBody {
    std::int8_t sentenceCount;   // 1..99, -128 when empty
    std::int8_t sentenceNumber;  // 1..99, -128 when empty
    std::int8_t textId;          // 1..99, -128 when empty
    char text[kTxtTextRoom];     // cut to 61 characters, the rest zero
};

struct AbkBody {
    std::int32_t mmsi;
    std::int8_t channel;  // letter minus 'A', -128 when empty
    std::uint8_t messageId;
    std::uint8_t messageSequence;
    std::uint8_t ackType;
};

inline constexpr std::uint16_t kAlarmIdNotAvailable = 1000;

struct AckBody {
    std::uint16_t alarmId;  // 1000 when empty
};

inline constexpr int kAlrHeadSize = 8;
inline constexpr int kAlrDescriptionRoom = 83 - kAlrHeadSize;

struct AlrBody {
    TimeOfDay utcTime;
    std::uint16_t alarmNumber;
    char condition;
    char ackState;
    char description[kAlrDescriptionRoom];  // fills the rest of the body
};

struct AcaBody {
    std::uint8_t sequenceNumber;
    Position northEast;
    Position southWest;
    std::uint8_t zoneSize;
    std::uint16_t channelA;
    std::uint8_t bandwidthA;
    std::uint16_t channelB;
    std::uint8_t bandwidthB;
    std::uint8_t txRxMode;
    std::uint8_t powerLevel;
    char source;
    std::uint8_t inUse;
    TimeOfDay inUseTime;
};

struct AcsBody {
    std::uint8_t sequenceNumber;
    std::int32_t mmsi;
    TimeOfDay utcTime;
    std::uint8_t day;
    std::uint8_t month;
    std::uint16_t year;
};

inline constexpr int kCallSignRoom = 8;
inline constexpr int kShipNameRoom = 21;
inline constexpr int kSsdHeadSize = kCallSignRoom + kShipNameRoom + 7;
inline constexpr int kSourceIdRoom = 83 - kSsdHeadSize;

inline constexpr std::uint16_t kSsdReferenceNotAvailable = 512;
inline constexpr std::uint8_t kSsdShortReferenceNotAvailable = 64;
inline constexpr std::uint8_t kDteNotAvailable = 2;

struct SsdBody {
    char callSign[kCallSignRoom];  // at most 7 characters
    char name[kShipNameRoom];      // at most 20 characters
    std::uint16_t refA;            // 512 when empty
    std::uint16_t refB;
    std::uint8_t refC;  // 64 when empty
    std::uint8_t refD;
    std::uint8_t dte;              // 2 when empty
    char sourceId[kSourceIdRoom];  // fills the rest of the body
};

inline constexpr int kDestinationRoom = 21;

inline constexpr std::uint16_t kShipTypeNotAvailable = 256;
inline constexpr std::uint16_t kPersonsNotAvailable = 8192;
inline constexpr std::uint8_t kEtaDayNotAvailable = 32;
inline constexpr std::uint8_t kEtaMonthNotAvailable = 13;
inline constexpr std::uint8_t kNavStatusNotAvailable = 128;

struct VsdBody {
    std::uint16_t shipType;              // low 8 bits of the number, 256 when empty
    float draught;                       // -100000 when empty
    std::uint16_t personsOnBoard;        // 8192 when empty
    char destination[kDestinationRoom];  // at most 20 characters
    TimeOfDay eta;
    std::uint8_t etaDay;     // 32 when empty
    std::uint8_t etaMonth;   // 13 when empty
    std::uint8_t navStatus;  // 128 when empty
    std::uint8_t regionalFlags;
};

struct AiqBody {
    std::uint8_t number;
};

inline constexpr int kSmgTextRoom = 80;

struct SmgBody {
    char text[kSmgTextRoom];  // at most 79 characters
    std::uint8_t number;
};

#pragma pack(pop)

static_assert(sizeof(AlrBody) == 83, "the description fills the body");
static_assert(sizeof(SsdBody) == 83, "the source identifier fills the body");
static_assert(sizeof(AcaBody) <= 83 && sizeof(SmgBody) <= 83 && sizeof(TxtBody) <= 83);

}  // namespace tideload
