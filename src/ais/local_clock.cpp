#include "ais/local_clock.h"

#include <chrono>

namespace tideload {
namespace {

// Wall-clock time. The coarse clock, where the system has one, costs a tenth
// of the precise one and still resolves hundredths of a second.
timespec WallClock() {
    timespec now{};
#ifdef CLOCK_REALTIME_COARSE
    if (clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0) {
        return now;
    }
#endif
    // timespec_get is missing from the Windows C runtime that mingw links.
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    now.tv_sec = static_cast<std::time_t>(seconds.count());
    now.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count());
    return now;
}

}  // namespace

LocalDateTime SystemLocalClock::Now() {
    const timespec now = WallClock();
    if (now.tv_sec != cachedSecond_) {
        // The codec runs in one thread, and the broken-down time is copied
        // out at once.
        if (const std::tm* local = std::localtime(&now.tv_sec)) {
            cached_.date.year = static_cast<std::uint16_t>(local->tm_year + 1900);
            cached_.date.month = static_cast<std::uint8_t>(local->tm_mon + 1);
            cached_.date.day = static_cast<std::uint8_t>(local->tm_mday);
            cached_.time.hour = static_cast<std::uint8_t>(local->tm_hour);
            cached_.time.minute = static_cast<std::uint8_t>(local->tm_min);
            cached_.time.second = static_cast<std::uint8_t>(local->tm_sec);
            cachedSecond_ = now.tv_sec;
        }
    }
    LocalDateTime result = cached_;
    result.time.hundredths = static_cast<std::uint8_t>(now.tv_nsec / 10'000'000);
    return result;
}

}  // namespace tideload
