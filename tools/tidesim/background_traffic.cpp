#include "tidesim/background_traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "tidesim/sentence_text.h"

namespace tideload::sim {
namespace {

constexpr std::size_t kReportBits = 168;
constexpr std::size_t kReportChars = kReportBits / 6;

class BitWriter {
  public:
    void Put(std::uint32_t value, int width) {
        for (int bit = width - 1; bit >= 0 && position_ < kReportBits; --bit) {
            bits_[position_++] = static_cast<std::uint8_t>((value >> bit) & 1u);
        }
    }
    void PutSigned(std::int32_t value, int width) { Put(static_cast<std::uint32_t>(value), width); }
    // Six bits per character in the armouring of IEC 61162-1.
    void Armour(char (&out)[kReportChars + 1]) const {
        for (std::size_t i = 0; i < kReportChars; ++i) {
            int value = 0;
            for (std::size_t bit = 0; bit < 6; ++bit) {
                value = value << 1 | bits_[i * 6 + bit];
            }
            out[i] = static_cast<char>(value < 40 ? value + 48 : value + 56);
        }
        out[kReportChars] = '\0';
    }

  private:
    std::uint8_t bits_[kReportBits] = {};
    std::size_t position_ = 0;
};

std::int32_t ToTenThousandthMinutes(double degrees) {
    return static_cast<std::int32_t>(std::lround(degrees * 600000.0));
}

void FormatAngle(double degrees, int degree_digits, char positive, char negative, char* out,
                 std::size_t capacity) {
    const double magnitude = std::fabs(degrees);
    int whole = static_cast<int>(magnitude);
    double minutes = (magnitude - whole) * 60.0;
    if (minutes >= 59.99995) {
        minutes = 0.0;
        ++whole;
    }
    std::snprintf(out, capacity, "%0*d%07.4f,%c", degree_digits, whole, minutes,
                  degrees < 0.0 ? negative : positive);
}

}  // namespace

std::string CheckTraffic(const TrafficConfig& config) {
    if (config.interval_ms < 0) {
        return "traffic interval: must not be negative";
    }
    if (config.own_mmsi < 1 || config.own_mmsi > 999999999) {
        return "MMSI: must have at most nine digits and not be 0";
    }
    if (!(config.latitude >= -90.0 && config.latitude <= 90.0)) {
        return "latitude: must lie in -90 to 90 degrees";
    }
    if (!(config.longitude >= -180.0 && config.longitude <= 180.0)) {
        return "longitude: must lie in -180 to 180 degrees";
    }
    if (config.targets < 0 || config.targets > 50) {
        return "targets: must be 0 to 50, got " + std::to_string(config.targets);
    }
    return {};
}

std::size_t FormatPositionReport(const PositionReport& report, bool own_ship, char* out,
                                 std::size_t capacity) {
    BitWriter bits;
    bits.Put(1, 6);  // message type
    bits.Put(0, 2);  // repeat indicator
    bits.Put(report.mmsi, 30);
    bits.Put(report.speed_knots > 0.0 ? 0 : 5, 4);  // under way using engine, or moored
    bits.PutSigned(-128, 8);                        // rate of turn not available
    bits.Put(static_cast<std::uint32_t>(std::lround(report.speed_knots * 10.0)), 10);
    bits.Put(1, 1);  // position accuracy high
    bits.PutSigned(ToTenThousandthMinutes(report.longitude), 28);
    bits.PutSigned(ToTenThousandthMinutes(report.latitude), 27);
    bits.Put(static_cast<std::uint32_t>(std::lround(report.course_degrees * 10.0)), 12);
    bits.Put(static_cast<std::uint32_t>(report.heading), 9);
    bits.Put(static_cast<std::uint32_t>(report.second), 6);
    bits.Put(0, 2);   // manoeuvre indicator
    bits.Put(0, 3);   // spare
    bits.Put(0, 1);   // RAIM
    bits.Put(0, 19);  // radio status
    char payload[kReportChars + 1];
    bits.Armour(payload);
    char body[80];
    std::snprintf(body, sizeof body, "!%s,1,1,,%c,%s,0", own_ship ? "AIVDO" : "AIVDM",
                  own_ship ? 'A' : 'B', payload);
    return CloseSentence(body, out, capacity);
}

std::size_t FormatRmc(std::time_t utc, double latitude, double longitude, char* out,
                      std::size_t capacity) {
    std::tm time{};
    gmtime_r(&utc, &time);
    char lat[20];
    char lon[20];
    FormatAngle(latitude, 2, 'N', 'S', lat, sizeof lat);
    FormatAngle(longitude, 3, 'E', 'W', lon, sizeof lon);
    char body[96];
    std::snprintf(body, sizeof body, "$GPRMC,%02d%02d%02d.00,A,%s,%s,0.0,0.0,%02d%02d%02d,,,A",
                  time.tm_hour, time.tm_min, time.tm_sec, lat, lon, time.tm_mday, time.tm_mon + 1,
                  time.tm_year % 100);
    return CloseSentence(body, out, capacity);
}

void AppendTraffic(const TrafficConfig& config, std::time_t utc, ByteQueue& out) {
    char sentence[100];
    out.Append(std::string_view(
        sentence, FormatRmc(utc, config.latitude, config.longitude, sentence, sizeof sentence)));
    const int second = static_cast<int>(utc % 60);
    PositionReport own{config.own_mmsi, config.latitude, config.longitude, 0.0, 0.0, 511, second};
    out.Append(
        std::string_view(sentence, FormatPositionReport(own, true, sentence, sizeof sentence)));
    for (int i = 0; i < config.targets; ++i) {
        const double offset = 0.01 * (i + 1);
        PositionReport target{static_cast<std::uint32_t>(244000100 + i),
                              std::clamp(config.latitude + offset, -90.0, 90.0),
                              std::clamp(config.longitude + offset * 1.3, -180.0, 180.0),
                              12.3,
                              std::fmod(45.0 + 30.0 * i, 360.0),
                              (45 + 30 * i) % 360,
                              second};
        out.Append(std::string_view(
            sentence, FormatPositionReport(target, false, sentence, sizeof sentence)));
    }
}

void AppendNoise(std::mt19937& random, ByteQueue& out) {
    char line[64];
    std::uniform_int_distribution<int> length_of(8, 48);
    std::uniform_int_distribution<int> byte_of(0, 255);
    const int length = length_of(random);
    for (int i = 0; i < length; ++i) {
        int value = byte_of(random);
        while (value == '\r' || value == '\n') {
            value = byte_of(random);
        }
        line[i] = static_cast<char>(value);
    }
    out.Append(std::string_view(line, static_cast<std::size_t>(length)));
    out.Append("\r\n");
    // 126 characters: a receiver that keeps 82 must drop it whole.
    static constexpr std::string_view kOverLong =
        "$GPTXT,01,01,02,THIS SENTENCE IS LONGER THAN ANY RECEIVER KEEPS"
        " XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
    char sentence[160];
    out.Append(std::string_view(sentence, CloseSentence(kOverLong, sentence, sizeof sentence)));
}

}  // namespace tideload::sim
