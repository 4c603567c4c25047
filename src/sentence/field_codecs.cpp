#include "sentence/field_codecs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "sentence/framing.h"

namespace tideload {

namespace {

// Truncates toward zero into 64 bits; values beyond that range (which no
// sentence field carries) give 0 instead of undefined behaviour.
std::int64_t TruncateToInteger(double value) {
    constexpr double kLimit = 9.0e18;
    if (!(value > -kLimit && value < kLimit)) {
        return 0;
    }
    return static_cast<std::int64_t>(value);
}

float ToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) {
        return std::numeric_limits<float>::max();
    }
    if (value < -kMax) {
        return -std::numeric_limits<float>::max();
    }
    return static_cast<float>(value);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsExactly(const char* field, const char* text) {
    return field != nullptr && std::strcmp(field, text) == 0;
}

}  // namespace

std::int64_t ReadInteger(const char* field) {
    if (field == nullptr) {
        return 0;
    }
    const char* p = field;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    std::uint64_t value = 0;
    for (; IsDigit(*p); ++p) {
        value = value * 10U + static_cast<std::uint64_t>(*p - '0');
    }
    if (negative) {
        value = 0U - value;
    }
    return static_cast<std::int64_t>(value);
}

double ReadReal(const char* field) {
    if (field == nullptr) {
        return 0.0;
    }
    const char* p = field;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only digits and one point: no exponent, hexadecimal, infinity or NaN,
    // and no dependence on the locale's decimal separator.
    const char* end = p;
    bool digits = false;
    while (IsDigit(*end)) {
        ++end;
        digits = true;
    }
    if (*end == '.') {
        ++end;
        while (IsDigit(*end)) {
            ++end;
            digits = true;
        }
    }
    if (!digits) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(p, end, value, std::chars_format::fixed);
    if (result.ec != std::errc{}) {
        return 0.0;
    }
    return negative ? -value : value;
}

float ReadFloat(const char* field) {
    return ToFloat(ReadReal(field));
}

bool CopyField(char* dest, std::size_t capacity, const char* field) {
    if (capacity == 0) {
        return false;
    }
    // The length is found first (at most capacity characters are looked at)
    // and the text copied in one piece.
    const std::size_t length = field == nullptr ? 0 : strnlen(field, capacity);
    const bool fits = length < capacity;
    const std::size_t copied = fits ? length : capacity - 1;
    if (copied > 0) {
        std::memcpy(dest, field, copied);
    }
    dest[copied] = '\0';
    return fits;
}

float MinutesToDegrees(float value, float limit) {
    const double x = static_cast<double>(value) * 0.01;
    const double d = std::trunc(x);
    const float result = ToFloat(d + (x - d) * 1.6666666666666667);
    return result > limit ? limit + 1.0F : result;
}

char* ReadPosition(char* latitudeField, Position& position) {
    position.latitude = IsEmptyField(latitudeField)
                            ? kLatitudeNotAvailable
                            : MinutesToDegrees(ReadFloat(latitudeField), 90.0F);
    if (IsExactly(NextField(nullptr, ","), "S")) {
        position.latitude = -position.latitude;
    }
    char* longitudeField = NextField(nullptr, ",");
    position.longitude = IsEmptyField(longitudeField)
                             ? kLongitudeNotAvailable
                             : MinutesToDegrees(ReadFloat(longitudeField), 180.0F);
    if (IsExactly(NextField(nullptr, ","), "W")) {
        position.longitude = -position.longitude;
    }
    return NextField(nullptr, ",");
}

DegreesMinutes SplitDegrees(float degrees) {
    DegreesMinutes split{};
    split.degrees = static_cast<std::int16_t>(TruncateToInteger(degrees));
    const float m = ToFloat((static_cast<double>(degrees) - split.degrees) * 60.0);
    split.minutes = static_cast<std::int16_t>(TruncateToInteger(m));
    split.fraction = static_cast<std::int32_t>(
        TruncateToInteger((static_cast<double>(m) - split.minutes) * 100000.0));
    return split;
}

char* ReadTime(char* field, TimeOfDay& time) {
    if (IsEmptyField(field)) {
        time.hour = kHourNotAvailable;
        time.minute = kMinuteNotAvailable;
        time.second = kSecondNotAvailable;
        time.hundredths = 0;
    } else {
        const double x = ReadReal(field);
        time.hour = static_cast<std::uint8_t>(TruncateToInteger(x * 0.0001));
        time.minute =
            static_cast<std::uint8_t>(TruncateToInteger((x - time.hour * 10000.0) * 0.01));
        const double seconds = x - time.hour * 10000.0 - time.minute * 100.0;
        time.second = static_cast<std::uint8_t>(TruncateToInteger(seconds));
        // Worked out in double and rounded to the nearest: 19.34 lies just
        // below or above its binary value either way, and a time of 59.999
        // seconds keeps 99 rather than running into the next second.
        const std::int64_t hundredths =
            TruncateToInteger(std::round((seconds - TruncateToInteger(seconds)) * 100.0));
        time.hundredths = static_cast<std::uint8_t>(std::clamp<std::int64_t>(hundredths, 0, 99));
    }
    return NextField(nullptr, ",");
}

char* ReadDate(char* field, CalendarDate& date) {
    if (IsEmptyField(field)) {
        date = CalendarDate{0, 0, 0};
    } else {
        std::uint64_t n = 0;
        for (const char* p = field; IsDigit(*p); ++p) {
            n = n * 10U + static_cast<std::uint64_t>(*p - '0');
        }
        date.year = static_cast<std::uint16_t>(FullYear(static_cast<unsigned>(n % 100U)));
        date.month = static_cast<std::uint8_t>((n / 100U) % 100U);
        date.day = static_cast<std::uint8_t>(n / 10000U);
    }
    return NextField(nullptr, ",");
}

bool ParseHexByte(const char* text, std::uint8_t& value) {
    unsigned result = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned digit = 0;
        if (*p >= '0' && *p <= '9') {
            digit = static_cast<unsigned>(*p - '0');
        } else if (*p >= 'A' && *p <= 'F') {
            digit = static_cast<unsigned>(*p - 'A' + 10);
        } else {
            return false;
        }
        result = (16U * result + digit) & 0xFFU;
    }
    value = static_cast<std::uint8_t>(result);
    return true;
}

}  // namespace tideload
