#include "catalogue/compose_helpers.h"

#include <cmath>
#include <cstdio>

namespace tideload {

namespace {

// A latitude beyond 90.1 or a longitude beyond 180.1 is the not-available
// value. Its negative form (an empty field with S or W) is not available
// either, so the magnitude is compared.
constexpr float kLatitudeWrittenLimit = 90.1F;
constexpr float kLongitudeWrittenLimit = 180.1F;

}  // namespace

void RealText(FieldText& out, float value, int width, int precision) {
    out[0] = '\0';
    if (value >= kLowestWrittenReal) {
        std::snprintf(out, sizeof out, "%*.*f", width, precision, static_cast<double>(value));
    }
}

void TimeText(FieldText& out, const TimeOfDay& time, bool available) {
    out[0] = '\0';
    if (available) {
        std::snprintf(out, sizeof out, "%02d%02d%02d.%02d", time.hour, time.minute, time.second,
                      time.hundredths);
    }
}

void CharacterText(FieldText& out, char value) {
    out[0] = value;
    out[1] = '\0';
}

void PositionText(FieldText& out, const Position& position, int fractionDigits) {
    if (std::fabs(position.longitude) > kLongitudeWrittenLimit ||
        std::fabs(position.latitude) > kLatitudeWrittenLimit) {
        std::snprintf(out, sizeof out, ",,,");
        return;
    }
    const DegreesMinutes lat = SplitDegrees(std::fabs(position.latitude));
    const DegreesMinutes lon = SplitDegrees(std::fabs(position.longitude));
    // Hundredths of a minute are the hundred-thousandths cut by 1000.
    const int divisor = fractionDigits == 5 ? 1 : 1000;
    std::snprintf(out, sizeof out, "%02d%02d.%0*d,%c,%03d%02d.%0*d,%c", lat.degrees, lat.minutes,
                  fractionDigits, static_cast<int>(lat.fraction / divisor),
                  position.latitude > 0 ? 'N' : 'S', lon.degrees, lon.minutes, fractionDigits,
                  static_cast<int>(lon.fraction / divisor), position.longitude > 0 ? 'E' : 'W');
}

bool Fits(int written, std::size_t capacity) {
    return written >= 0 && static_cast<std::size_t>(written) < capacity;
}

}  // namespace tideload
