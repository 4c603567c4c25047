#pragma once

// Body layouts of the digital selective calling sentences: DSC, a call as
// the radio received or sent it, and DSE, the expansion data sets that may
// follow it. Packed in sentence order. The numbers of a call (addresses,
// positions, frequencies, telephone numbers) are kept as the digits sent:
// what they mean depends on the call's format and telecommands.

#include <cstdint>

namespace tideload {

#pragma pack(push, 1)

// An empty two-digit code of DSC and DSE.
inline constexpr std::uint8_t kDscCodeNotAvailable = 255;
// Ten digits: an MMSI with its trailing 0, or a geographic area.
inline constexpr int kDscNumberRoom = 11;
// Up to sixteen digits: a telephone number, a position or a frequency.
inline constexpr int kDscLongNumberRoom = 17;

struct DscBody {
    std::uint8_t formatSpecifier;                // 0..99, 255 when empty
    char address[kDscNumberRoom];                // the empty text when empty
    std::uint8_t category;                       // 0..99, 255 when empty
    std::uint8_t firstTelecommand;               // nature of distress in a distress alert
    std::uint8_t secondTelecommand;              // type of communication in a distress alert
    char positionOrChannel[kDscLongNumberRoom];  // the empty text when empty
    char timeOrTelephone[kDscLongNumberRoom];    // the empty text when empty
    char distressMmsi[kDscNumberRoom];           // the empty text when empty
    std::uint8_t natureOfDistress;               // 0..99, 255 when empty
    char acknowledgement;                        // R, B or S; a space when empty
    char expansion;                              // E when a DSE follows; a space when empty
};

inline constexpr int kDseDataSetMax = 4;
inline constexpr int kDseHeadSize = 3 + kDscNumberRoom + 1 + 2 * kDseDataSetMax;
inline constexpr int kDseDataRoom = 83 - kDseHeadSize;

// The data sets' texts differ in length by their code (8 digits of an
// enhanced position, 18 of a datum, 10 characters of a station's name), so
// they share one room: data holds them one after another, dataLengths[i]
// characters each, zero after the last.
struct DseBody {
    std::int8_t sentenceCount;                 // 1..9, -128 when empty
    std::int8_t sentenceNumber;                // 1..9, -128 when empty
    char queryReply;                           // Q, R or A; a space when empty
    char mmsi[kDscNumberRoom];                 // ten digits; the empty text when empty
    std::uint8_t dataSetCount;                 // 1..4, from the number of fields
    std::uint8_t codes[kDseDataSetMax];        // 0..99; 255 when empty and past the count
    std::uint8_t dataLengths[kDseDataSetMax];  // 0 when empty and past the count
    char data[kDseDataRoom];                   // at most kDseDataRoom - 1 characters in all
};

#pragma pack(pop)

static_assert(sizeof(DscBody) <= 83);
static_assert(sizeof(DseBody) == 83, "the data sets' texts fill the body");

}  // namespace tideload
