#include "log_clock.h"

#include <chrono>

namespace tideload::nmeadump {

namespace {

constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// A calendar date that exists (no 30 February) and a time of day within
// 00:00:00.00 to 23:59:59.99.
bool IsValid(int year, int month, int day, const TimeOfDay& time) {
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return date.ok() && time.hour < 24 && time.minute < 60 && time.second < 60 &&
           time.hundredths < 100;
}

}  // namespace

bool LogClock::TakeUnixTime(std::int64_t milliseconds) {
    using namespace std::chrono;
    const sys_time<std::chrono::milliseconds> at{std::chrono::milliseconds{milliseconds}};
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const int year = static_cast<int>(date.year());
    if (year < kFirstYear || year > kLastYear) {
        return false;
    }
    const hh_mm_ss<std::chrono::milliseconds> time{at - day};
    latest_.date = {static_cast<std::uint16_t>(year),
                    static_cast<std::uint8_t>(static_cast<unsigned>(date.month())),
                    static_cast<std::uint8_t>(static_cast<unsigned>(date.day()))};
    latest_.time = {static_cast<std::uint8_t>(time.hours().count()),
                    static_cast<std::uint8_t>(time.minutes().count()),
                    static_cast<std::uint8_t>(time.seconds().count()),
                    static_cast<std::uint8_t>(time.subseconds().count() / 10)};
    return true;
}

bool LogClock::TakeFix(const SentenceRecord& record) {
    if (IsFormatter(record, "RMC")) {
        const RmcBody& rmc = record.body.rmc;
        if (!IsValid(rmc.date.year, rmc.date.month, rmc.date.day, rmc.utcTime)) {
            return false;
        }
        latest_ = {rmc.date, rmc.utcTime};
        return true;
    }
    if (IsFormatter(record, "ZDA")) {
        const ZdaBody& zda = record.body.zda;
        if (!IsValid(zda.year, zda.month, zda.day, zda.utcTime)) {
            return false;
        }
        latest_.date = {static_cast<std::uint16_t>(zda.year), static_cast<std::uint8_t>(zda.month),
                        static_cast<std::uint8_t>(zda.day)};
        latest_.time = zda.utcTime;
        return true;
    }
    return false;
}

}  // namespace tideload::nmeadump
