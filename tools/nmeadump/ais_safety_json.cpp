#include <iterator>
#include <span>

#include "body_json.h"
#include "catalogue/ais_safety_bodies.h"
#include "catalogue/bodies.h"

namespace tideload::nmeadump {

namespace {

// Each encapsulation sentence lists only the fields it has: the body is
// shared, and a VDM read after an ABM still holds the ABM's later fields.
constexpr FieldDesc kVdm[] = {
    NMEADUMP_FIELD(EncapsulationBody, sentenceCount),
    NMEADUMP_FIELD(EncapsulationBody, sentenceNumber),
    NMEADUMP_FIELD(EncapsulationBody, sequenceId),
    NMEADUMP_FIELD(EncapsulationBody, fillBits),
    NMEADUMP_FIELD(EncapsulationBody, payload),
    NMEADUMP_LETTER_FIELD(EncapsulationBody, channel),
};

constexpr FieldDesc kAbm[] = {
    NMEADUMP_FIELD(EncapsulationBody, sentenceCount),
    NMEADUMP_FIELD(EncapsulationBody, sentenceNumber),
    NMEADUMP_FIELD(EncapsulationBody, sequenceId),
    NMEADUMP_FIELD(EncapsulationBody, fillBits),
    NMEADUMP_FIELD(EncapsulationBody, payload),
    NMEADUMP_FIELD(EncapsulationBody, channel),
    NMEADUMP_FIELD(EncapsulationBody, messageId),
    NMEADUMP_FIELD(EncapsulationBody, destination),
};

// BBM has ABM's fields but the destination.
constexpr std::span<const FieldDesc> kBbm = std::span(kAbm).first(std::size(kAbm) - 1);

constexpr FieldDesc kTxt[] = {
    NMEADUMP_FIELD(TxtBody, sentenceCount),
    NMEADUMP_FIELD(TxtBody, sentenceNumber),
    NMEADUMP_FIELD(TxtBody, textId),
    NMEADUMP_FIELD(TxtBody, text),
};

constexpr FieldDesc kAbk[] = {
    NMEADUMP_FIELD(AbkBody, mmsi),      NMEADUMP_FIELD(AbkBody, channel),
    NMEADUMP_FIELD(AbkBody, messageId), NMEADUMP_FIELD(AbkBody, messageSequence),
    NMEADUMP_FIELD(AbkBody, ackType),
};

constexpr FieldDesc kAck[] = {
    NMEADUMP_FIELD(AckBody, alarmId),
};

constexpr FieldDesc kAlr[] = {
    NMEADUMP_FIELD(AlrBody, utcTime),     NMEADUMP_FIELD(AlrBody, alarmNumber),
    NMEADUMP_FIELD(AlrBody, condition),   NMEADUMP_FIELD(AlrBody, ackState),
    NMEADUMP_FIELD(AlrBody, description),
};

constexpr FieldDesc kAca[] = {
    NMEADUMP_FIELD(AcaBody, sequenceNumber), NMEADUMP_FIELD(AcaBody, northEast),
    NMEADUMP_FIELD(AcaBody, southWest),      NMEADUMP_FIELD(AcaBody, zoneSize),
    NMEADUMP_FIELD(AcaBody, channelA),       NMEADUMP_FIELD(AcaBody, bandwidthA),
    NMEADUMP_FIELD(AcaBody, channelB),       NMEADUMP_FIELD(AcaBody, bandwidthB),
    NMEADUMP_FIELD(AcaBody, txRxMode),       NMEADUMP_FIELD(AcaBody, powerLevel),
    NMEADUMP_FIELD(AcaBody, source),         NMEADUMP_FIELD(AcaBody, inUse),
    NMEADUMP_FIELD(AcaBody, inUseTime),
};

constexpr FieldDesc kAcs[] = {
    NMEADUMP_FIELD(AcsBody, sequenceNumber), NMEADUMP_FIELD(AcsBody, mmsi),
    NMEADUMP_FIELD(AcsBody, utcTime),        NMEADUMP_FIELD(AcsBody, day),
    NMEADUMP_FIELD(AcsBody, month),          NMEADUMP_FIELD(AcsBody, year),
};

constexpr FieldDesc kSsd[] = {
    NMEADUMP_FIELD(SsdBody, callSign), NMEADUMP_FIELD(SsdBody, name),
    NMEADUMP_FIELD(SsdBody, refA),     NMEADUMP_FIELD(SsdBody, refB),
    NMEADUMP_FIELD(SsdBody, refC),     NMEADUMP_FIELD(SsdBody, refD),
    NMEADUMP_FIELD(SsdBody, dte),      NMEADUMP_FIELD(SsdBody, sourceId),
};

constexpr FieldDesc kVsd[] = {
    NMEADUMP_FIELD(VsdBody, shipType),
    NMEADUMP_FIELD(VsdBody, draught),
    NMEADUMP_FIELD(VsdBody, personsOnBoard),
    NMEADUMP_FIELD(VsdBody, destination),
    NMEADUMP_FIELD(VsdBody, eta),
    NMEADUMP_FIELD(VsdBody, etaDay),
    NMEADUMP_FIELD(VsdBody, etaMonth),
    NMEADUMP_FIELD(VsdBody, navStatus),
    NMEADUMP_FIELD(VsdBody, regionalFlags),
};

constexpr FieldDesc kAiq[] = {
    NMEADUMP_FIELD(AiqBody, number),
};

constexpr FieldDesc kSmg[] = {
    NMEADUMP_FIELD(SmgBody, text),
    NMEADUMP_FIELD(SmgBody, number),
};

constexpr BodyFields kBodies[] = {
    {"VDM", kVdm}, {"VDO", kVdm}, {"ABM", kAbm}, {"BBM", kBbm}, {"TXT", kTxt},
    {"ABK", kAbk}, {"ACK", kAck}, {"ALR", kAlr}, {"ACA", kAca}, {"ACS", kAcs},
    {"SSD", kSsd}, {"VSD", kVsd}, {"AIQ", kAiq}, {"Smg", kSmg},
};

}  // namespace

std::span<const BodyFields> AisSafetyBodies() {
    return kBodies;
}

}  // namespace tideload::nmeadump
