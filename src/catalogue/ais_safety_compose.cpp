#include <cstdio>

#include "catalogue/ais_safety.h"
#include "catalogue/compose_helpers.h"

namespace tideload {

namespace {

// Encapsulation numbers are signed; -128 is an empty field. The sequential
// identifier and the ABM channel are single digits, which "%d" writes as the
// digit itself.
void EncapsulationNumberText(FieldText& out, std::int8_t value) {
    out[0] = '\0';
    if (value != kSignedByteNotAvailable) {
        std::snprintf(out, sizeof out, "%d", value);
    }
}

// An unsigned field written only up to its limit; larger values are its
// not-available values.
void NumberTextUpTo(FieldText& out, unsigned value, unsigned limit, bool twoDigits = false) {
    out[0] = '\0';
    if (value <= limit) {
        if (twoDigits) {
            std::snprintf(out, sizeof out, "%02u", value);
        } else {
            std::snprintf(out, sizeof out, "%u", value);
        }
    }
}

}  // namespace

// !--VDM,x,x,x,a,s--s,x   (VDO the same)
bool ComposeVdm(char* text, std::size_t capacity, const SentenceRecord& record) {
    const EncapsulationBody& body = record.body.encapsulation;
    FieldText sequence, channel;
    EncapsulationNumberText(sequence, body.sequenceId);
    CharacterText(channel,
                  body.channel == kSignedByteNotAvailable ? '\0' : static_cast<char>(body.channel));
    return Fits(
        std::snprintf(text, capacity, "!%.2s%.3s,%d,%d,%s,%s,%.*s,%d", record.talker,
                      record.formatter, body.sentenceCount, body.sentenceNumber, sequence, channel,
                      static_cast<int>(sizeof body.payload - 1), body.payload, body.fillBits),
        capacity);
}

// !--ABM,x,x,x,xxxxxxxxx,x,xx,s--s,x
bool ComposeAbm(char* text, std::size_t capacity, const SentenceRecord& record) {
    const EncapsulationBody& body = record.body.encapsulation;
    FieldText sequence, channel;
    EncapsulationNumberText(sequence, body.sequenceId);
    EncapsulationNumberText(channel, body.channel);
    return Fits(
        std::snprintf(text, capacity, "!%.2s%.3s,%d,%d,%s,%d,%s,%d,%.*s,%d", record.talker,
                      record.formatter, body.sentenceCount, body.sentenceNumber, sequence,
                      static_cast<int>(body.destination), channel, body.messageId,
                      static_cast<int>(sizeof body.payload - 1), body.payload, body.fillBits),
        capacity);
}

// !--BBM,x,x,x,x,xx,s--s,x
bool ComposeBbm(char* text, std::size_t capacity, const SentenceRecord& record) {
    const EncapsulationBody& body = record.body.encapsulation;
    FieldText sequence;
    EncapsulationNumberText(sequence, body.sequenceId);
    return Fits(
        std::snprintf(text, capacity, "!%.2s%.3s,%d,%d,%s,%d,%d,%.*s,%d", record.talker,
                      record.formatter, body.sentenceCount, body.sentenceNumber, sequence,
                      body.channel, body.messageId, static_cast<int>(sizeof body.payload - 1),
                      body.payload, body.fillBits),
        capacity);
}

// $--ABK,xxxxxxxxx,a,x.x,x,x   (MMSI 0 and channel -128 written empty)
bool ComposeAbk(char* text, std::size_t capacity, const SentenceRecord& record) {
    const AbkBody& body = record.body.abk;
    FieldText mmsi = "", channel;
    if (body.mmsi != 0) {
        std::snprintf(mmsi, sizeof mmsi, "%d", static_cast<int>(body.mmsi));
    }
    CharacterText(channel, body.channel == kSignedByteNotAvailable
                               ? '\0'
                               : static_cast<char>('A' + body.channel));
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%s,%s,%d,%d,%d", record.talker, record.formatter,
                      mmsi, channel, body.messageId, body.messageSequence, body.ackType),
        capacity);
}

// $--ACK,xxx   (1000 and above written empty)
bool ComposeAck(char* text, std::size_t capacity, const SentenceRecord& record) {
    FieldText alarm = "";
    if (record.body.ack.alarmId < kAlarmIdNotAvailable) {
        std::snprintf(alarm, sizeof alarm, "%03u", static_cast<unsigned>(record.body.ack.alarmId));
    }
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%s", record.talker, record.formatter, alarm),
        capacity);
}

// $--ALR,hhmmss.ss,xxx,A,A,c--c
bool ComposeAlr(char* text, std::size_t capacity, const SentenceRecord& record) {
    const AlrBody& body = record.body.alr;
    FieldText time, condition, ackState;
    TimeText(time, body.utcTime, body.utcTime.hour < 24);
    CharacterText(condition, body.condition);
    CharacterText(ackState, body.ackState);
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%s,%u,%s,%s,%.*s", record.talker, record.formatter,
                      time, static_cast<unsigned>(body.alarmNumber), condition, ackState,
                      static_cast<int>(sizeof body.description - 1), body.description),
        capacity);
}

// $--SSD,c--c,c--c,xxx,xxx,xx,xx,c,aa
bool ComposeSsd(char* text, std::size_t capacity, const SentenceRecord& record) {
    const SsdBody& body = record.body.ssd;
    FieldText refA, refB, refC, refD, dte;
    NumberTextUpTo(refA, body.refA, 511);
    NumberTextUpTo(refB, body.refB, 511);
    NumberTextUpTo(refC, body.refC, 63);
    NumberTextUpTo(refD, body.refD, 63);
    NumberTextUpTo(dte, body.dte, 1);
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%.*s,%.*s,%s,%s,%s,%s,%s,%.*s", record.talker,
                      record.formatter, static_cast<int>(sizeof body.callSign - 1), body.callSign,
                      static_cast<int>(sizeof body.name - 1), body.name, refA, refB, refC, refD,
                      dte, static_cast<int>(sizeof body.sourceId - 1), body.sourceId),
        capacity);
}

// $--VSD,x.x,x.x,x.x,c--c,hhmmss.ss,xx,xx,x.x,x.x
bool ComposeVsd(char* text, std::size_t capacity, const SentenceRecord& record) {
    const VsdBody& body = record.body.vsd;
    FieldText shipType, draught = "", persons, eta, day, month, status, flags;
    NumberTextUpTo(shipType, body.shipType, 255);
    if (body.draught >= 0.0F && body.draught <= 25.5F) {
        RealText(draught, body.draught, 4, 1);
    }
    NumberTextUpTo(persons, body.personsOnBoard, 8191);
    TimeText(eta, body.eta, body.eta.hour < 24);
    NumberTextUpTo(day, body.etaDay, 31, true);
    NumberTextUpTo(month, body.etaMonth, 12, true);
    NumberTextUpTo(status, body.navStatus, 15);
    NumberTextUpTo(flags, body.regionalFlags, 15);
    return Fits(std::snprintf(text, capacity, "$%.2s%.3s,%s,%s,%s,%.*s,%s,%s,%s,%s,%s",
                              record.talker, record.formatter, shipType, draught, persons,
                              static_cast<int>(sizeof body.destination - 1), body.destination, eta,
                              day, month, status, flags),
                capacity);
}

// $--ACS,x,xxxxxxxxx,hhmmss.ss,xx,xx,xxxx   (the MMSI always nine digits)
bool ComposeAcs(char* text, std::size_t capacity, const SentenceRecord& record) {
    const AcsBody& body = record.body.acs;
    FieldText time;
    TimeText(time, body.utcTime, body.utcTime.hour != kHourNotAvailable);
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%d,%09u,%s,%02d,%02d,%04d", record.talker,
                      record.formatter, body.sequenceNumber, static_cast<unsigned>(body.mmsi), time,
                      body.day, body.month, body.year),
        capacity);
}

// $--ACA,x,llll.ll,a,yyyyy.yy,a,llll.ll,a,yyyyy.yy,a,x,xxxx,x,xxxx,x,x,x,a,x,hhmmss.ss
// Corners in hundredths of a minute; a source of 0 is written empty.
bool ComposeAca(char* text, std::size_t capacity, const SentenceRecord& record) {
    const AcaBody& body = record.body.aca;
    FieldText northEast, southWest, source, time;
    PositionText(northEast, body.northEast, 2);
    PositionText(southWest, body.southWest, 2);
    CharacterText(source, body.source);
    TimeText(time, body.inUseTime, body.inUseTime.hour != kHourNotAvailable);
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%d,%s,%s,%d,%04d,%d,%04d,%d,%d,%d,%s,%d,%s",
                      record.talker, record.formatter, body.sequenceNumber, northEast, southWest,
                      body.zoneSize, body.channelA, body.bandwidthA, body.channelB, body.bandwidthB,
                      body.txRxMode, body.powerLevel, source, body.inUse, time),
        capacity);
}

}  // namespace tideload
