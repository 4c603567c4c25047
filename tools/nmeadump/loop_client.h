#pragma once

// What the live loop serves: descriptors to wait on and a time to be called
// at. The loop asks again after every call, so a client may change both.

#include <chrono>
#include <vector>

namespace tideload::nmeadump {

using LiveClock = std::chrono::steady_clock;
inline constexpr LiveClock::time_point kNever = LiveClock::time_point::max();

// A descriptor a client waits on (a socket), and whether it waits to write.
struct Watch {
    int descriptor;
    bool write;
};

class LoopClient {
  public:
    virtual ~LoopClient() = default;

    // Appends the descriptors to wait on now.
    virtual void Watches(std::vector<Watch>& into) const { static_cast<void>(into); }
    // One of them is ready (readable, writable, or in error: the call on it
    // tells which).
    virtual void Ready(int descriptor, bool readable, bool writable) {
        static_cast<void>(descriptor);
        static_cast<void>(readable);
        static_cast<void>(writable);
    }
    // When Due is to be called next; kNever for no time.
    virtual LiveClock::time_point NextDue() const { return kNever; }
    virtual void Due(LiveClock::time_point now) { static_cast<void>(now); }
};

}  // namespace tideload::nmeadump
