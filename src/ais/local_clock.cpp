#include "ais/local_clock.h"

namespace tideload {

LocalDateTime SystemLocalClock::Now() {
    std::timespec now{};
    if (std::timespec_get(&now, TIME_UTC) != TIME_UTC) {
        now.tv_sec = std::time(nullptr);
        now.tv_nsec = 0;
    }
    if (now.tv_sec != cachedSecond_) {
        std::tm local{};
        if (localtime_r(&now.tv_sec, &local) != nullptr) {
            cached_.date.year = static_cast<std::uint16_t>(local.tm_year + 1900);
            cached_.date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
            cached_.date.day = static_cast<std::uint8_t>(local.tm_mday);
            cached_.time.hour = static_cast<std::uint8_t>(local.tm_hour);
            cached_.time.minute = static_cast<std::uint8_t>(local.tm_min);
            cached_.time.second = static_cast<std::uint8_t>(local.tm_sec);
            cachedSecond_ = now.tv_sec;
        }
    }
    LocalDateTime result = cached_;
    result.time.hundredths = static_cast<std::uint8_t>(now.tv_nsec / 10'000'000);
    return result;
}

}  // namespace tideload
