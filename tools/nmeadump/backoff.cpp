#include "backoff.h"

#include <algorithm>

namespace tideload::nmeadump {

std::chrono::seconds Backoff::Next() {
    const std::chrono::seconds wait = next_;
    next_ = std::min(next_ * 2, cap_);
    return wait;
}

}  // namespace tideload::nmeadump
