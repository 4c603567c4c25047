#include <algorithm>
#include <cstring>

#include "catalogue/ais_safety.h"

namespace tideload {

namespace {

// Copies a NUL-terminated text into a smaller store field, cut to its room
// and always ended, so no store field runs into the next.
template <std::size_t To, std::size_t From>
void CopyText(char (&to)[To], const char (&from)[From]) {
    const std::size_t length = strnlen(from, std::min(To - 1, From));
    std::memcpy(to, from, length);
    std::memset(to + length, 0, To - length);
}

}  // namespace

// The event time and day carry the newest of ACA's in-use time, ACS's UTC
// and VSD's ETA; the MMSI the newest of ACS, ABK and ABM's destination.

void UpdateAca(SentenceStore& store, const SentenceRecord& record) {
    const AcaBody& body = record.body.aca;
    AisBlock& block = store.ais;
    block.sequenceNumber = body.sequenceNumber;
    block.northEast = body.northEast;
    block.southWest = body.southWest;
    block.zoneSize = body.zoneSize;
    block.channelA = body.channelA;
    block.bandwidthA = body.bandwidthA;
    block.channelB = body.channelB;
    block.bandwidthB = body.bandwidthB;
    block.txRxMode = body.txRxMode;
    block.powerLevel = body.powerLevel;
    block.source = body.source;
    block.inUse = body.inUse;
    block.eventTime = body.inUseTime;
}

void UpdateAcs(SentenceStore& store, const SentenceRecord& record) {
    const AcsBody& body = record.body.acs;
    AisBlock& block = store.ais;
    block.sequenceNumber = body.sequenceNumber;
    block.mmsi = body.mmsi;
    block.eventTime = body.utcTime;
    block.eventDay = body.day;
    block.eventMonth = body.month;
    block.year = body.year;
}

// The store keeps two characters of the source identifier.
void UpdateSsd(SentenceStore& store, const SentenceRecord& record) {
    const SsdBody& body = record.body.ssd;
    AisBlock& block = store.ais;
    CopyText(block.callSign, body.callSign);
    CopyText(block.name, body.name);
    block.refA = body.refA;
    block.refB = body.refB;
    block.refC = body.refC;
    block.refD = body.refD;
    block.dte = body.dte;
    CopyText(block.sourceId, body.sourceId);
}

void UpdateVsd(SentenceStore& store, const SentenceRecord& record) {
    const VsdBody& body = record.body.vsd;
    AisBlock& block = store.ais;
    block.shipType = body.shipType;
    block.draught = body.draught;
    block.personsOnBoard = body.personsOnBoard;
    CopyText(block.destination, body.destination);
    block.eventTime = body.eta;
    block.eventDay = body.etaDay;
    block.eventMonth = body.etaMonth;
    block.navStatus = body.navStatus;
    block.regionalFlags = body.regionalFlags;
}

// The alarm part is the head of the ALR body with the first 60 characters of
// the description.
void UpdateAlr(SentenceStore& store, const SentenceRecord& record) {
    static_assert(kAlarmPartSize <= sizeof(AlrBody));
    std::memcpy(store.ais.alarmPart, &record.body.alr, kAlarmPartSize);
}

void UpdateAck(SentenceStore& store, const SentenceRecord& record) {
    store.ais.alarmId = record.body.ack.alarmId;
}

void UpdateAbk(SentenceStore& store, const SentenceRecord& record) {
    store.ais.mmsi = record.body.abk.mmsi;
}

void UpdateAbm(SentenceStore& store, const SentenceRecord& record) {
    store.ais.mmsi = record.body.encapsulation.destination;
}

void FetchAca(const SentenceStore& store, SentenceRecord& record) {
    AcaBody& body = record.body.aca;
    const AisBlock& block = store.ais;
    body.sequenceNumber = block.sequenceNumber;
    body.northEast = block.northEast;
    body.southWest = block.southWest;
    body.zoneSize = block.zoneSize;
    body.channelA = block.channelA;
    body.bandwidthA = block.bandwidthA;
    body.channelB = block.channelB;
    body.bandwidthB = block.bandwidthB;
    body.txRxMode = block.txRxMode;
    body.powerLevel = block.powerLevel;
    body.source = block.source;
    body.inUse = block.inUse;
    body.inUseTime = block.eventTime;
}

void FetchAcs(const SentenceStore& store, SentenceRecord& record) {
    AcsBody& body = record.body.acs;
    const AisBlock& block = store.ais;
    body.sequenceNumber = block.sequenceNumber;
    body.mmsi = block.mmsi;
    body.utcTime = block.eventTime;
    body.day = block.eventDay;
    body.month = block.eventMonth;
    body.year = block.year;
}

void FetchSsd(const SentenceStore& store, SentenceRecord& record) {
    SsdBody& body = record.body.ssd;
    const AisBlock& block = store.ais;
    CopyText(body.callSign, block.callSign);
    CopyText(body.name, block.name);
    body.refA = block.refA;
    body.refB = block.refB;
    body.refC = block.refC;
    body.refD = block.refD;
    body.dte = block.dte;
    CopyText(body.sourceId, block.sourceId);
}

void FetchVsd(const SentenceStore& store, SentenceRecord& record) {
    VsdBody& body = record.body.vsd;
    const AisBlock& block = store.ais;
    body.shipType = block.shipType;
    body.draught = block.draught;
    body.personsOnBoard = block.personsOnBoard;
    CopyText(body.destination, block.destination);
    body.eta = block.eventTime;
    body.etaDay = block.eventDay;
    body.etaMonth = block.eventMonth;
    body.navStatus = block.navStatus;
    body.regionalFlags = block.regionalFlags;
}

// The description comes back cut to the 60 characters the store kept and
// ended there, so nothing an earlier ALR left behind follows it.
void FetchAlr(const SentenceStore& store, SentenceRecord& record) {
    AlrBody& body = record.body.alr;
    std::memcpy(&body, store.ais.alarmPart, kAlarmPartSize);
    std::memset(body.description + (kAlarmPartSize - kAlrHeadSize), 0,
                sizeof body.description - (kAlarmPartSize - kAlrHeadSize));
}

void FetchAck(const SentenceStore& store, SentenceRecord& record) {
    record.body.ack.alarmId = store.ais.alarmId;
}

}  // namespace tideload
