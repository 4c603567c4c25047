#pragma once

// The local date and time that stamp the target table's entries. The codec
// asks once per message; tests inject their own clock.

#include <ctime>

#include "sentence/field_codecs.h"

namespace tideload {

struct LocalDateTime {
    CalendarDate date;
    TimeOfDay time;
};

class AisClock {
  public:
    virtual ~AisClock() = default;
    virtual LocalDateTime Now() = 0;
};

// The PC's local date and time. The broken-down local time is worked out
// once per second and reused (with fresh hundredths) within that second, so
// a busy line does not pay a time-zone conversion per message.
class SystemLocalClock final : public AisClock {
  public:
    LocalDateTime Now() override;

  private:
    std::time_t cachedSecond_ = -1;
    LocalDateTime cached_{};
};

}  // namespace tideload
