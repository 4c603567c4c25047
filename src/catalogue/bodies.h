#pragma once

// The body union of SentenceRecord: one packed layout per sentence type,
// overlaid on the same 83 bytes. Each sentence family keeps its layouts in
// its own header; adding a sentence is one include and one member line here.

#include <cstdint>

#include "catalogue/ais_safety_bodies.h"
#include "catalogue/dsc_bodies.h"
#include "catalogue/navigation_bodies.h"
#include "sentence/field_codecs.h"

namespace tideload {

#pragma pack(push, 1)

// The query form "$--xxQ,fff": the formatter asked for.
struct QueryBody {
    char formatter[4];
};

// Encapsulation sentences VDM, VDO, ABM, BBM share this layout; fragment
// assembly in the sentence layer reads sentenceCount, sentenceNumber,
// fillBits and payload of VDM and VDO.
// The payload takes what the rest of the body leaves: 72 characters, as
// receivers send in lines of up to 92 characters.
inline constexpr int kEncapsulationPayloadRoom = 73;

struct EncapsulationBody {
    std::int8_t sentenceCount;
    std::int8_t sentenceNumber;
    std::int8_t sequenceId;  // -128 when empty
    std::int8_t fillBits;
    char payload[kEncapsulationPayloadRoom];
    std::int8_t channel;  // VDM/VDO: the letter as received, -128 when empty
    std::int8_t messageId;
    std::int32_t destination;
};

// The maker's proprietary sentences.
struct MidBody {
    std::int32_t firstNumber;  // 999999999 not available
    std::int32_t secondNumber;
};

struct BdyBody {
    std::int32_t number;  // 999999999 not available
    char firstText[21];
    char secondText[21];
    std::uint8_t firstFlag;  // 0 or 1; 9 not available
    std::uint8_t secondFlag;
};

struct TstBody {
    std::int32_t number;      // 99999 not available
    std::uint8_t twoDigit;    // 99 not available
    char lowerLetter;         // 'a'..'m', ' ' not available
    char upperLetter;         // 'A'..'Z', ' ' not available
    std::uint16_t parameter;  // 65535 not available
};

struct FrqBody {
    std::int32_t firstNumber;  // 999999999 not available
    std::int32_t secondNumber;
    std::uint8_t firstSetting;  // 0..10; 128 not available
    std::uint8_t secondSetting;
};

struct BthBody {
    std::int16_t values[6];  // 0..255; 256 not available
    char text[25];
};

inline constexpr int kDbgItemCount = 4;

// Codes first, then values; on the line the pairs alternate.
struct DbgBody {
    std::int16_t codes[kDbgItemCount];   // 999 not available
    std::int32_t values[kDbgItemCount];  // INT32_MIN not available
};

struct TpsBody {
    std::int16_t code;  // 999 not available
    char text[25];
};

inline constexpr int kMobDataMax = 9;

struct MobBody {
    std::uint8_t identifier[3];
    std::uint8_t number;  // 255 not available
    std::uint8_t code;    // 255 not available
    std::uint8_t option;
    std::uint8_t hasOption;
    std::uint8_t data[20];
    std::uint8_t dataLength;  // 0..9
};

union SentenceBody {
    unsigned char raw[83];
    QueryBody query;
    EncapsulationBody encapsulation;
    MidBody mid;
    BdyBody bdy;
    TstBody tst;
    FrqBody frq;
    BthBody bth;
    DbgBody dbg;
    TpsBody tps;
    MobBody mob;
    DtmBody dtm;
    GbsBody gbs;
    GgaBody gga;
    GllBody gll;
    GnsBody gns;
    GrsBody grs;
    GsaBody gsa;
    GstBody gst;
    GsvBody gsv;
    RmcBody rmc;
    VtgBody vtg;
    ZdaBody zda;
    HdtBody hdt;
    RotBody rot;
    VbwBody vbw;
    OsdBody osd;
    RmaBody rma;
    WplBody wpl;
    TxtBody txt;
    AbkBody abk;
    AckBody ack;
    AlrBody alr;
    AcaBody aca;
    AcsBody acs;
    SsdBody ssd;
    VsdBody vsd;
    AiqBody aiq;
    SmgBody smg;
    DscBody dsc;
    DseBody dse;
};

#pragma pack(pop)

static_assert(sizeof(SentenceBody) == 83, "every body layout fits the 83 bytes of the record");
static_assert(sizeof(EncapsulationBody) == 83, "the payload fills the body");

}  // namespace tideload
