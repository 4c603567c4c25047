#pragma once

#include <chrono>

#include "tidesim/device_model.h"
#include "tidesim/pacer.h"
#include "tidesim/pty_link.h"

namespace tideload::sim {

struct LoopOptions {
    int baud = 0;  // 0: no pacing
    bool exit_after_upgrade = false;
    // How long to wait, at most, for the host to read the last reply before
    // ending after the upgrade: bytes it has not read are lost when the
    // device's end of the pseudo-terminal closes.
    std::chrono::milliseconds linger{2000};
};

// Moves bytes between the pseudo-terminal and the device model, paced to the
// UART rate, and gives the model its time ticks. Single-threaded: one poll
// on the master and on a stop descriptor.
class SimLoop {
  public:
    enum class End { Stopped, HungUp, UpgradeComplete, LinkError };

    SimLoop(DeviceModel& model, PtyLink& link, LoopOptions options, DeviceObserver& observer);

    // Runs until stop_fd becomes readable (a signalfd, an eventfd), the device
    // hangs up (fault), the upgrade is complete (with exit_after_upgrade) or
    // the link fails.
    End Run(int stop_fd);

  private:
    static constexpr std::size_t kChunk = 32;
    static constexpr std::size_t kIncomingLimit = 4096;
    // More than this waiting unread on the host's side means nobody listens.
    static constexpr std::size_t kHostBacklog = 2048;

    void FeedIncoming(TimePoint now);
    bool WriteOutgoing(TimePoint now, bool& blocked);
    bool ReadIncoming();
    bool LingerDone(TimePoint now);

    DeviceModel& model_;
    PtyLink& link_;
    LoopOptions options_;
    DeviceObserver& observer_;
    Pacer outgoing_pacer_;
    Pacer incoming_pacer_;
    ByteQueue incoming_;
    TimePoint last_write_{};
    bool lingering_ = false;
    TimePoint linger_start_{};
};

}  // namespace tideload::sim
