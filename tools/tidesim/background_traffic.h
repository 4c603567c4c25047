#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>

#include "tidesim/byte_queue.h"

namespace tideload::sim {

// What the device sends unasked once per interval: a GPS position, its own
// ship's position report and, optionally, reports of other ships heard.
struct TrafficConfig {
    int interval_ms = 1000;  // 0: no background traffic
    std::uint32_t own_mmsi = 211000001;
    double latitude = 53.5461;  // degrees, north positive
    double longitude = 9.9666;  // degrees, east positive
    int targets = 0;            // other ships, !AIVDM
};

// Empty when the configuration is usable, else what is wrong.
std::string CheckTraffic(const TrafficConfig& config);

// An ITU-R M.1371 position report (message 1) in the values it carries.
struct PositionReport {
    std::uint32_t mmsi = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    double speed_knots = 0.0;
    double course_degrees = 0.0;
    int heading = 511;  // 511: not available
    int second = 60;    // 60: not available
};

// "!AIVDO"/"!AIVDM" sentence with the armoured report, check sum and CR LF.
// Returns the length, 0 when out is too small.
std::size_t FormatPositionReport(const PositionReport& report, bool own_ship, char* out,
                                 std::size_t capacity);

// "$GPRMC" with the time of day and date of utc and the position.
std::size_t FormatRmc(std::time_t utc, double latitude, double longitude, char* out,
                      std::size_t capacity);

// One interval's traffic: RMC, the own ship's VDO, one VDM per target.
void AppendTraffic(const TrafficConfig& config, std::time_t utc, ByteQueue& out);

// A line of random bytes (no CR or LF) and a sentence longer than a receiver
// accepts, each ended by CR LF.
void AppendNoise(std::mt19937& random, ByteQueue& out);

}  // namespace tideload::sim
