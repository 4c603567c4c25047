#pragma once

#include <chrono>

#include "tidesim/device_model.h"
#include "tidesim/line_noise.h"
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
    // With exit_after_upgrade: how long after its post-upgrade restart the
    // device waits for the host to ask who it is before ending without that.
    std::chrono::milliseconds confirm_wait{10000};
    NoiseConfig noise;
};

// Moves bytes between the pseudo-terminal and the device model, paced to the
// UART rate, through the line's noise, and gives the model its time ticks.
// Single-threaded: one poll on the master and on a stop descriptor.
class SimLoop {
  public:
    // UpgradeComplete: the host read the identity after the post-upgrade
    // restart; UpgradeUnconfirmed: it did not ask within confirm_wait.
    enum class End { Stopped, HungUp, UpgradeComplete, UpgradeUnconfirmed, LinkError };

    SimLoop(DeviceModel& model, PtyLink& link, LoopOptions options, DeviceObserver& observer);

    // Runs until stop_fd becomes readable (a signalfd, an eventfd), the device
    // hangs up (fault), the upgrade is over (with exit_after_upgrade) or the
    // link fails. Logs what the line's noise did.
    End Run(int stop_fd);

  private:
    static constexpr std::size_t kChunk = 32;
    static constexpr std::size_t kIncomingLimit = 4096;
    // More than this waiting unread on the host's side means nobody listens.
    static constexpr std::size_t kHostBacklog = 2048;

    End Serve(int stop_fd);
    // Whether the run is over after the upgrade, and how.
    bool UpgradeOver(TimePoint now, End& end);
    void LogNoise();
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
    LineNoise incoming_noise_;
    LineNoise outgoing_noise_;
    ByteQueue incoming_;
    // Bytes taken from the model at the UART's pace, after the noise, that
    // the pseudo-terminal has not taken yet.
    ByteQueue wire_;
    TimePoint last_write_{};
    bool lingering_ = false;
    TimePoint linger_start_{};
};

}  // namespace tideload::sim
