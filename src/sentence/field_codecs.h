#pragma once

// Shared field forms of sentences: positions (ddmm.mmmm,N,dddmm.mmmm,E), UTC
// times (hhmmss.ss), dates (ddmmyy), hexadecimal bytes, and the plain number
// and text fields every parser reads. The readers work on a prepared line:
// an empty field holds one space, and the readers of several fields take the
// following ones with NextField themselves.

#include <cstddef>
#include <cstdint>

namespace tideload {

#pragma pack(push, 1)

// Degrees, south and west negative.
struct Position {
    float latitude;   // 91 (or -91) not available
    float longitude;  // 181 (or -181) not available
};

struct TimeOfDay {
    std::uint8_t hour;        // 24 not available
    std::uint8_t minute;      // 60 not available
    std::uint8_t second;      // 60 not available
    std::uint8_t hundredths;  // 0 when the time is not available
};

struct CalendarDate {
    std::uint16_t year;  // full year; 0 not available
    std::uint8_t month;  // 0 not available
    std::uint8_t day;    // 0 not available
};

#pragma pack(pop)

inline constexpr float kLatitudeNotAvailable = 91.0F;
inline constexpr float kLongitudeNotAvailable = 181.0F;
inline constexpr std::uint8_t kHourNotAvailable = 24;
inline constexpr std::uint8_t kMinuteNotAvailable = 60;
inline constexpr std::uint8_t kSecondNotAvailable = 60;

// The first year of the hundred years two-digit years stand for.
inline constexpr unsigned kFirstTwoDigitYear = 1980;

// The full year of a two-digit year (0..99).
constexpr unsigned FullYear(unsigned twoDigitYear) {
    return twoDigitYear >= kFirstTwoDigitYear % 100 ? 1900 + twoDigitYear : 2000 + twoDigitYear;
}

struct DegreesMinutes {
    std::int16_t degrees;
    std::int16_t minutes;
    std::int32_t fraction;  // of a minute, in hundred-thousandths
};

// A field is empty when it begins with a space (the marker FillEmptyFields
// leaves), or when there is no field at all.
inline bool IsEmptyField(const char* field) {
    return field == nullptr || field[0] == ' ' || field[0] == '\0';
}

// The leading signed decimal integer of a field (optional sign, digits up to
// the first other character), 0 when no digit leads. Digits beyond 64 bits
// wrap, so casting the result to the field's width keeps its low bits.
std::int64_t ReadInteger(const char* field);

// The leading decimal number of a field (sign, digits, point, digits), 0 when
// there is none. Never infinite or NaN.
double ReadReal(const char* field);

// ReadReal rounded to a 32-bit float (kept within the float range).
float ReadFloat(const char* field);

// Copies a field as a NUL-terminated text into dest of the given capacity,
// cut to capacity - 1 characters. Returns false when it had to cut.
bool CopyField(char* dest, std::size_t capacity, const char* field);

// Reads latitude, N/S, longitude, E/W starting at the latitude field; returns
// the field after the longitude hemisphere, or nullptr.
char* ReadPosition(char* latitudeField, Position& position);

// ddmm.mmmm (limit 90) or dddmm.mmmm (limit 180) to degrees; beyond the
// limit gives limit + 1, the not-available value.
float MinutesToDegrees(float value, float limit);

DegreesMinutes SplitDegrees(float degrees);

// hhmmss.ss; an empty field gives 24:60:60 and 0 hundredths, so nothing of
// an earlier sentence's time stays in the body. Returns the next field
// (taken with ","), or nullptr.
char* ReadTime(char* field, TimeOfDay& time);

// ddmmyy; two-digit years 80 to 99 are 1980 to 1999, 00 to 79 are 2000 to
// 2079. An empty field gives all zero. Returns the next field (taken with
// ","), or nullptr.
char* ReadDate(char* field, CalendarDate& date);

// Upper-case hexadecimal digits only; only the last two digits count; an
// empty text gives 0.
bool ParseHexByte(const char* text, std::uint8_t& value);

}  // namespace tideload
