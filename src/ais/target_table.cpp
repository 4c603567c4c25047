#include <algorithm>
#include <cstring>

#include "ais/codec.h"

namespace tideload {
namespace {

constexpr std::uint32_t kSartFirstMmsi = 970000000;
constexpr std::uint32_t kSartLastMmsi = 970999999;
constexpr std::uint8_t kNavStatusSartActive = 14;
constexpr std::uint8_t kNavStatusSartTest = 15;

constexpr std::size_t kMmsiOffset = 2;

constexpr std::uint8_t kLongRangeSpeedNotAvailable = 63;
constexpr std::uint16_t kLongRangeCourseNotAvailable = 511;
constexpr float kCourseNotAvailable = 360.0F;

// Copies a NUL-terminated text into dest, bounded by both areas, and drops
// the trailing at signs that pad AIS texts.
template <std::size_t D, std::size_t S>
void CopyTrimmed(char (&dest)[D], const char (&source)[S]) {
    std::size_t length = 0;
    while (length < S && length + 1 < D && source[length] != '\0') {
        dest[length] = source[length];
        ++length;
    }
    while (length > 0 && dest[length - 1] == '@') {
        --length;
    }
    dest[length] = '\0';
}

template <std::size_t D, std::size_t S>
void CopyText(char (&dest)[D], const char (&source)[S]) {
    std::size_t length = 0;
    while (length < S && length + 1 < D && source[length] != '\0') {
        dest[length] = source[length];
        ++length;
    }
    dest[length] = '\0';
}

void SetFlag(std::uint8_t& flags, std::uint8_t bit, std::uint8_t value) {
    flags = static_cast<std::uint8_t>(value != 0 ? flags | bit : flags & ~bit);
}

// A: bits 21-29, B: 12-20, C: 6-11, D: 0-5.
void StoreDimensions(AisTarget& target, std::uint32_t dimensions) {
    target.dimA = static_cast<std::uint16_t>((dimensions >> 21) & 0x1FFU);
    target.dimB = static_cast<std::uint16_t>((dimensions >> 12) & 0x1FFU);
    target.dimC = static_cast<std::uint8_t>((dimensions >> 6) & 0x3FU);
    target.dimD = static_cast<std::uint8_t>(dimensions & 0x3FU);
}

template <class Report>
void StorePosition(AisTarget& target, const Report& report) {
    target.sog = report.sog;
    SetFlag(target.flags, kAisFlagAccuracy, report.accuracy);
    target.lon = report.lon;
    target.lat = report.lat;
    target.cog = report.cog;
}

bool IsSart(std::uint32_t mmsi, std::uint8_t navStatus) {
    return (navStatus == kNavStatusSartActive || navStatus == kNavStatusSartTest) &&
           mmsi >= kSartFirstMmsi && mmsi <= kSartLastMmsi;
}

std::uint8_t PartNumber(const AisMessage& message) {
    return message.As<AisStaticPartA>().partNumber;
}

}  // namespace

std::int32_t AisCodec::UpdateTarget(const AisMessage& message, std::int32_t channel,
                                    std::int32_t extra, bool isOwn) {
    const std::uint8_t type = message.Type();
    if (type == 0 || type > 27) {
        return -1;
    }
    const LocalDateTime now = clock_->Now();
    std::uint32_t mmsi = 0;
    std::memcpy(&mmsi, message.bytes + kMmsiOffset, sizeof mmsi);

    bool isNew = false;
    const int index = FindOrTake(mmsi, isOwn, isNew);
    AisTarget& target = table_.targets[index];
    if (isNew) {
        target.vdmCount = 0;
        target.vdoCount = 0;
        target.firstSeenDate = now.date;
        target.firstSeenTime = now.time;
    }
    target.lastSeenDate = now.date;
    target.lastSeenTime = now.time;
    if (index > 0) {
        index_.Touch(index);
    }
    lastTargetIndex_ = index;
    lastMessageCode_ = type == 24 ? 24 + PartNumber(message) : type;

    StoreFields(message, target, channel, extra);
    return index;
}

int AisCodec::FindOrTake(std::uint32_t mmsi, bool isOwn, bool& isNew) {
    AisTarget& own = table_.targets[0];
    if (isOwn) {
        if (table_.targetCount <= 0) {
            table_.targetCount = 1;
            isNew = true;
        }
        if (own.mmsi == 0) {
            own.mmsi = mmsi;
            isNew = true;
        }
        return 0;
    }
    if (own.mmsi == mmsi) {
        return 0;
    }
    int index = index_.Find(mmsi);
    if (index >= 0) {
        return index;
    }
    if (table_.targetCount < kAisTargetCapacity) {
        index = table_.targetCount++;
    } else {
        index = Evict();
    }
    table_.targets[index].mmsi = mmsi;
    index_.Insert(mmsi, index);
    isNew = true;
    return index;
}

// The least recently heard station gives way; own ship never does.
int AisCodec::Evict() {
    const int index = index_.ReleaseLeastRecent();
    ResetTarget(table_.targets[index]);
    return index;
}

void AisCodec::StoreFields(const AisMessage& message, AisTarget& target, std::int32_t channel,
                           std::int32_t extra) {
    switch (message.Type()) {
        case 1:
        case 2:
        case 3: {
            const auto report = message.As<AisPositionReport>();
            target.category = IsSart(target.mmsi, report.navStatus) ? kAisSart : kAisClassA;
            target.navStatus = report.navStatus & 0x0FU;
            target.rot = report.rot;
            StorePosition(target, report);
            SetFlag(target.flags, kAisFlagRaim, report.raim);
            target.heading = static_cast<float>(report.heading);
            break;
        }
        case 4: {
            const auto report = message.As<AisBaseStationReport>();
            target.category = kAisFixedStation;
            SetFlag(target.flags, kAisFlagAccuracy, report.accuracy);
            SetFlag(target.flags, kAisFlagRaim, report.raim);
            target.lon = report.lon;
            target.lat = report.lat;
            target.epfd = report.epfd & 0x0FU;
            break;
        }
        case 5: {
            const auto voyage = message.As<AisStaticVoyage>();
            target.category = kAisClassA;
            target.aisVersion = voyage.aisVersion & 0x03U;
            target.imo = voyage.imo;
            CopyTrimmed(target.callSign, voyage.callSign);
            CopyTrimmed(target.shipName, voyage.shipName);
            target.shipType = voyage.shipType;
            StoreDimensions(target, voyage.dimensions);
            target.epfd = voyage.epfd & 0x0FU;
            target.etaMonth = static_cast<std::uint8_t>((voyage.eta >> 16) & 0x0FU);
            target.etaDay = static_cast<std::uint8_t>((voyage.eta >> 11) & 0x1FU);
            target.etaHour = static_cast<std::uint8_t>((voyage.eta >> 6) & 0x1FU);
            target.etaMinute = static_cast<std::uint8_t>(voyage.eta & 0x3FU);
            target.draught = voyage.draught;
            CopyTrimmed(target.destination, voyage.destination);
            SetFlag(target.flags, kAisFlagDte, voyage.dte);
            break;
        }
        case 9: {
            const auto report = message.As<AisSarAircraft>();
            target.category = kAisSarAircraft;
            target.altitude = static_cast<float>(report.altitude);
            StorePosition(target, report);
            SetFlag(target.flags, kAisFlagDte, report.dte);
            SetFlag(target.flags, kAisFlagRaim, report.raim);
            break;
        }
        case 18: {
            const auto report = message.As<AisClassBPosition>();
            target.category = kAisClassB;
            StorePosition(target, report);
            target.heading = static_cast<float>(report.heading);
            SetFlag(target.flags, kAisFlagRaim, report.raim);
            SetFlag(target.classBFlags, kAisClassBAssigned, report.assigned);
            SetFlag(target.classBFlags, kAisClassBCsUnit, report.csUnit);
            SetFlag(target.classBFlags, kAisClassBDisplay, report.display);
            SetFlag(target.classBFlags, kAisClassBDsc, report.dsc);
            SetFlag(target.classBFlags, kAisClassBBand, report.band);
            SetFlag(target.classBFlags, kAisClassBMessage22, report.message22);
            break;
        }
        case 19: {
            const auto report = message.As<AisClassBExtended>();
            target.category = kAisClassB;
            StorePosition(target, report);
            target.heading = static_cast<float>(report.heading);
            CopyTrimmed(target.shipName, report.shipName);
            target.shipType = report.shipType;
            StoreDimensions(target, report.dimensions);
            target.epfd = report.epfd & 0x0FU;
            SetFlag(target.flags, kAisFlagRaim, report.raim);
            SetFlag(target.flags, kAisFlagDte, report.dte);
            break;
        }
        case 24: {
            target.category = kAisClassB;
            const std::uint8_t part = PartNumber(message);
            if (part == 0) {
                CopyTrimmed(target.shipName, message.As<AisStaticPartA>().shipName);
            } else if (part == 1) {
                const auto partB = message.As<AisStaticPartB>();
                target.shipType = partB.shipType;
                CopyText(target.vendorId, partB.vendorId);
                CopyTrimmed(target.callSign, partB.callSign);
                StoreDimensions(target, partB.dimensions);
            }
            break;
        }
        case 16:
        case 17:
            target.category = kAisFixedStation;
            break;
        case 22:
            target.category = kAisFixedStation;
            latest_.type22.message = message.As<AisChannelManagement>();
            latest_.type22.newData = 1;
            break;
        case 23:
            target.category = kAisFixedStation;
            latest_.type23.message = message.As<AisGroupAssignment>();
            latest_.type23.newData = 1;
            break;
        case 20:
            target.category = kAisFixedStation;
            latest_.type20.message = message.As<AisDataLinkManagement>();
            latest_.type20.newData = 1;
            latest_.type20.channel = channel;
            latest_.type20.extra = extra;
            break;
        case 21:
            target.category = kAisAidToNavigation;
            latest_.type21 = message.As<AisAidToNavigation>();
            break;
        case 6:
            latest_.type6 = message.As<AisBinaryAddressed>();
            break;
        case 12:
            latest_.type12.message = message.As<AisKeptSafetyAddressed>();
            latest_.type12.message.text[sizeof latest_.type12.message.text - 1] = '\0';
            latest_.type12.newData = 1;
            break;
        case 14:
            latest_.type14.message = message.As<AisKeptSafetyBroadcast>();
            latest_.type14.message.text[sizeof latest_.type14.message.text - 1] = '\0';
            latest_.type14.newData = 1;
            break;
        case 15:
            latest_.type15.message = message.As<AisInterrogation>();
            latest_.type15.newData = 1;
            latest_.type15.channel = channel;
            latest_.type15.extra = extra;
            break;
        case 27: {
            const auto report = message.As<AisLongRangeBroadcast>();
            // Class A ships and class B "SO" units send it; a station first
            // heard this way counts as class A until it says more.
            if (target.category == kAisEmptyEntry) {
                target.category = kAisClassA;
            }
            target.navStatus = report.navStatus & 0x0FU;
            SetFlag(target.flags, kAisFlagAccuracy, report.accuracy);
            SetFlag(target.flags, kAisFlagRaim, report.raim);
            target.lon = report.lon;
            target.lat = report.lat;
            // Not available as the other position reports have it.
            target.sog = report.sog == kLongRangeSpeedNotAvailable ? kAisSpeedNotAvailable
                                                                   : static_cast<float>(report.sog);
            target.cog = report.cog == kLongRangeCourseNotAvailable
                             ? kCourseNotAvailable
                             : static_cast<float>(report.cog);
            break;
        }
        default:  // 7, 8, 10, 11, 13, 25, 26: nothing beyond the time stamps
            break;
    }
}

}  // namespace tideload
