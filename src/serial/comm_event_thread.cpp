#include "serial/comm_event_thread.h"

#include <array>

namespace tideload {
namespace {

constexpr std::array<std::uint32_t, kCommEventTypeCount> kEventBits{
    EV_BREAK, EV_CTS, EV_DSR, EV_ERR, EV_RING, EV_RLSD, EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY,
};

}  // namespace

std::uint32_t EventMaskOf(const TCommEventTypes& events) {
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kCommEventTypeCount; ++i) {
        if (events.test(i)) {
            mask |= kEventBits[i];
        }
    }
    return mask;
}

void TCommEventThread::Deliver(std::uint32_t detected) {
    detected &= monitored_;
    if (detected != 0) {
        event_mask_ = detected;
        Synchronize([this] { DoCommEvent(); });
    }
}

}  // namespace tideload
