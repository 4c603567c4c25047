#pragma once

// The latest received value of every quantity a composable sentence needs,
// one block per sentence group. Decoding copies a received record into its
// group's block (UpdateBlock); encoding copies a block back into the transmit
// record before the composer runs (FetchBlock). The per-formatter rules are
// the update and fetch columns of the formatter table.
//
// The upgrade engine uses the proprietary block directly:
//  - before EncodeSentence(..., "TST", "P"): tstNumber 99999, tstTwoDigit 99,
//    tstLowerLetter and tstUpperLetter '@' (written empty), tstParameter;
//  - before "DBG": dbgCodes[0]/dbgValues[0] the item, items 2 to 4 code 999
//    and value 0; the long form is written while dbgLetter holds 'A'..'Z';
//  - before "TPS": tpsCode and tpsText;
//  - after decoding a group 6 sentence: take every DBG item whose dbgFresh
//    flag is 1 and clear that flag.

#include <cstdint>

#include "catalogue/bodies.h"
#include "sentence/field_codecs.h"
#include "sentence/record.h"

namespace tideload {

#pragma pack(push, 1)

// Group 6.
struct ProprietaryBlock {
    std::int32_t midFirstNumber;
    std::int32_t midSecondNumber;
    std::int32_t bdyNumber;
    char bdyFirstText[21];
    char bdySecondText[21];
    std::uint8_t bdyFirstFlag;
    std::uint8_t bdySecondFlag;
    std::int32_t tstNumber;
    std::uint8_t tstTwoDigit;
    char tstLowerLetter;
    char tstUpperLetter;
    std::uint16_t tstParameter;
    std::int32_t frqFirstNumber;
    std::int32_t frqSecondNumber;
    std::uint8_t frqFirstSetting;
    std::uint8_t frqSecondSetting;
    std::int16_t bthValues[6];
    char bthText[25];
    std::int16_t dbgCodes[kDbgItemCount];
    std::int32_t dbgValues[kDbgItemCount];
    std::uint8_t dbgFresh[kDbgItemCount];  // 1: arrived, not yet taken by the engine
    char dbgLetter;                        // letter of the last received DBG, 0 for the short form
    std::int16_t tpsCode;
    char tpsText[25];
    std::uint8_t mobIdentifier[3];
    std::uint8_t mobNumber;
    std::uint8_t mobCode;
    std::uint8_t mobOption;
    std::uint8_t mobHasOption;
    std::uint8_t mobData[20];
    std::uint8_t mobDataLength;
};

// Group 1. The time and position are shared by every sentence carrying them.
struct PositionBlock {
    TimeOfDay utcTime;
    Position position;
    std::uint16_t year;
    std::uint8_t month;
    std::uint8_t day;
    char mode;
    char status;
    float courseTrue;
    float speedKnots;
    char selectionMode;
    std::uint8_t fixMode;
    std::int16_t satelliteIds[12];
    float pdop;
    float hdop;
    float vdop;
    float latError;
    float lonError;
    float altError;
    std::uint8_t failedSatellite;
    float missProbability;
    float biasEstimate;
    float biasDeviation;
};

// Group 2.
struct HeadingBlock {
    float heading;
};

inline constexpr std::size_t kAlarmPartSize = 68;

// Group 4.
struct AisBlock {
    std::uint8_t sequenceNumber;
    std::int32_t mmsi;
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
    TimeOfDay eventTime;
    std::uint8_t eventDay;
    std::uint8_t eventMonth;
    std::uint16_t year;
    char callSign[8];
    char name[21];
    std::uint16_t refA;
    std::uint16_t refB;
    std::uint8_t refC;
    std::uint8_t refD;
    std::uint8_t dte;
    char sourceId[3];
    std::uint16_t shipType;
    float draught;
    std::uint16_t personsOnBoard;
    char destination[21];
    std::uint8_t navStatus;
    std::uint8_t regionalFlags;
    std::uint16_t alarmId;
    std::uint8_t alarmPart[kAlarmPartSize];  // the first 68 bytes of an ALR body
};

#pragma pack(pop)

static_assert(sizeof(AisBlock::alarmPart) == 68, "ALR keeps 68 bytes of its body");

// Zero at start, never cleared.
struct SentenceStore {
    ProprietaryBlock proprietary;
    PositionBlock position;
    HeadingBlock heading;
    AisBlock ais;
};

struct FormatterRow;

// Copies a received record, its group already set, into its group's block.
// Formatters without an update rule leave the store unchanged.
void UpdateBlock(SentenceStore& store, const SentenceRecord& record);
// The same with the row of the record's formatter looked up already.
void UpdateBlock(SentenceStore& store, const SentenceRecord& record, const FormatterRow& row);

// Copies the stored values of the record's formatter into its body (and, for
// DBG, the stored letter into subtype). Formatters without a fetch rule leave
// the record unchanged.
void FetchBlock(const SentenceStore& store, SentenceRecord& record);

}  // namespace tideload
