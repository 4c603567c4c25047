#include <cstring>

#include "catalogue/navigation.h"

namespace tideload {

// Time and position are one store field each, written by every sentence
// that carries them, so a composed sentence takes the newest of them.

void UpdateGga(SentenceStore& store, const SentenceRecord& record) {
    const GgaBody& body = record.body.gga;
    store.position.utcTime = body.utcTime;
    store.position.position = body.position;
}

void UpdateGll(SentenceStore& store, const SentenceRecord& record) {
    const GllBody& body = record.body.gll;
    store.position.utcTime = body.utcTime;
    store.position.position = body.position;
    store.position.status = body.status;
    store.position.mode = body.mode;
}

void UpdateRmc(SentenceStore& store, const SentenceRecord& record) {
    const RmcBody& body = record.body.rmc;
    PositionBlock& block = store.position;
    block.utcTime = body.utcTime;
    block.position = body.position;
    block.year = body.date.year;
    block.month = body.date.month;
    block.day = body.date.day;
    block.mode = body.mode;
    block.status = body.status;
    block.courseTrue = body.courseTrue;
    block.speedKnots = body.speedKnots;
}

void UpdateZda(SentenceStore& store, const SentenceRecord& record) {
    const ZdaBody& body = record.body.zda;
    PositionBlock& block = store.position;
    block.utcTime = body.utcTime;
    block.year = static_cast<std::uint16_t>(body.year);
    block.month = static_cast<std::uint8_t>(body.month);
    block.day = static_cast<std::uint8_t>(body.day);
}

void UpdateGbs(SentenceStore& store, const SentenceRecord& record) {
    const GbsBody& body = record.body.gbs;
    PositionBlock& block = store.position;
    block.utcTime = body.utcTime;
    block.latError = body.latError;
    block.lonError = body.lonError;
    block.altError = body.altError;
    block.failedSatellite = body.failedSatellite;
    block.missProbability = body.missProbability;
    block.biasEstimate = body.biasEstimate;
    block.biasDeviation = body.biasDeviation;
}

void UpdateGsa(SentenceStore& store, const SentenceRecord& record) {
    const GsaBody& body = record.body.gsa;
    PositionBlock& block = store.position;
    block.selectionMode = body.selectionMode;
    block.fixMode = body.fixMode;
    static_assert(sizeof block.satelliteIds == sizeof body.satelliteIds);
    std::memcpy(block.satelliteIds, body.satelliteIds, sizeof block.satelliteIds);
    block.pdop = body.pdop;
    block.hdop = body.hdop;
    block.vdop = body.vdop;
}

void UpdateVtg(SentenceStore& store, const SentenceRecord& record) {
    const VtgBody& body = record.body.vtg;
    store.position.mode = body.mode;
    store.position.courseTrue = body.courseTrue;
    store.position.speedKnots = body.speedKnots;
}

void UpdateHdt(SentenceStore& store, const SentenceRecord& record) {
    store.heading.heading = record.body.hdt.heading;
}

// RMC's magnetic variation has no store field and keeps what the record held.
void FetchRmc(const SentenceStore& store, SentenceRecord& record) {
    RmcBody& body = record.body.rmc;
    const PositionBlock& block = store.position;
    body.utcTime = block.utcTime;
    body.status = block.status;
    body.position = block.position;
    body.speedKnots = block.speedKnots;
    body.courseTrue = block.courseTrue;
    body.date = CalendarDate{block.year, block.month, block.day};
    body.mode = block.mode;
}

void FetchGbs(const SentenceStore& store, SentenceRecord& record) {
    GbsBody& body = record.body.gbs;
    const PositionBlock& block = store.position;
    body.utcTime = block.utcTime;
    body.latError = block.latError;
    body.lonError = block.lonError;
    body.altError = block.altError;
    body.failedSatellite = block.failedSatellite;
    body.missProbability = block.missProbability;
    body.biasEstimate = block.biasEstimate;
    body.biasDeviation = block.biasDeviation;
}

void FetchGsa(const SentenceStore& store, SentenceRecord& record) {
    GsaBody& body = record.body.gsa;
    const PositionBlock& block = store.position;
    body.selectionMode = block.selectionMode;
    body.fixMode = block.fixMode;
    std::memcpy(body.satelliteIds, block.satelliteIds, sizeof body.satelliteIds);
    body.pdop = block.pdop;
    body.hdop = block.hdop;
    body.vdop = block.vdop;
}

void FetchHdt(const SentenceStore& store, SentenceRecord& record) {
    record.body.hdt.heading = store.heading.heading;
}

}  // namespace tideload
