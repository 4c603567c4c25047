#include "support/hand_overs.h"

#include "vcl/synchronize.h"

namespace tideload::test {

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return done();
        }
        CheckSynchronize(std::chrono::milliseconds(10));
    }
    return true;
}

void PumpFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        CheckSynchronize(std::chrono::milliseconds(10));
    }
}

}  // namespace tideload::test
