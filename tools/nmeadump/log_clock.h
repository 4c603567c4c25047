#pragma once

// The clock of a log being read: the target table's entries are stamped
// with the times the log itself carries, so that a log read today still
// says when its stations were heard. The line dump feeds it from each line.

#include <cstdint>

#include "ais/local_clock.h"
#include "sentence/record.h"

namespace tideload::nmeadump {

// What the clock gives before the log has given a time: every part not
// available (year 0 marks it).
inline constexpr LocalDateTime kLogTimeNotAvailable = {{0, 0, 0}, {24, 60, 60, 0}};

class LogClock final : public AisClock {
  public:
    // The latest time taken, in UTC as logs carry it.
    LocalDateTime Now() override { return latest_; }

    // A tag block's time (Unix time in milliseconds). False, the clock
    // unchanged, for a time outside the years 1 to 9999.
    bool TakeUnixTime(std::int64_t milliseconds);

    // The date and time of an RMC or ZDA record that carries both, valid,
    // whatever its status says. False, the clock unchanged, for any other
    // record and for one without a valid date or time.
    bool TakeFix(const SentenceRecord& record);

  private:
    LocalDateTime latest_ = kLogTimeNotAvailable;
};

}  // namespace tideload::nmeadump
