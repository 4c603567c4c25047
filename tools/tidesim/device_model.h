#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "tidesim/background_traffic.h"
#include "tidesim/byte_queue.h"
#include "tidesim/fault_plan.h"
#include "tidesim/firmware_block.h"
#include "tidesim/identity.h"

namespace tideload::sim {

struct DeviceConfig {
    IdentityConfig identity;
    TrafficConfig traffic;
    FaultPlan faults;
    // Letter of the long DBG form ("$PQXN,C,DBG,..."); '\0' writes the short
    // form ("$PDBG,...").
    char dbg_letter = 'C';
    std::chrono::milliseconds latency{0};
};

// What the device reports to whoever runs it.
class DeviceObserver {
  public:
    virtual ~DeviceObserver() = default;
    virtual void Log(std::string_view line) = 0;
    // A complete image (end block included) in the file's 263-byte form;
    // part 1 kernel, 2 application, 0 when the host named no part.
    virtual void ImageReceived(int part, std::span<const std::uint8_t> image) = 0;
};

// The transponder's side of the upgrade protocol, without any IO: host bytes
// go in through Receive, the device's bytes come out of Transmit(), and time
// is whatever the caller says it is.
//
// Lines from the host (CR LF or LF ended, check sum required):
//   DBG 700=1, DBG 90=0, TST       -> identity block
//   DBG 107=p (p 1 or 2)           -> DBG 107=p; a new transfer for part p
//   DBG 103=n five times           -> DBG 104=0; n raw blocks follow
//   raw block k                    -> DBG 104=k, or 104=-1 for a damaged block
//   end block (length 0)           -> DBG 104=n, then 104=-8889 (send the byte sum)
//   TPS 040,<sum as %08X>          -> DBG 104=-8888, or -4445 when the sum differs
class DeviceModel {
  public:
    enum class Phase { Idle, Announced, Blocks, AwaitingSum };

    static constexpr std::chrono::milliseconds kAnnounceGap{300};
    static constexpr std::chrono::milliseconds kPartialBlockTimeout{1000};
    static constexpr std::int32_t kMaxBlocks = 20000;

    DeviceModel(DeviceConfig config, DeviceObserver& observer, TimePoint start,
                std::time_t utc_at_start);

    void Receive(std::span<const std::uint8_t> bytes, TimePoint now);
    // Background traffic, delayed replies and time-outs. While the host has
    // not read what is already waiting for it, no new traffic is made (a UART
    // with nobody listening loses it).
    void Tick(TimePoint now, bool host_backlogged = false);
    // The next time Tick has something to do.
    TimePoint NextDeadline() const;

    // Bytes ready to leave, in order.
    ByteQueue& Transmit() { return transmit_; }

    bool HangUpRequested() const { return hang_up_requested_; }
    bool UpgradeComplete() const { return upgrade_complete_; }
    // Bytes still to leave, now or after the reply latency.
    bool HasPendingReplies() const { return !transmit_.Empty() || !delayed_.Empty(); }
    Phase CurrentPhase() const { return phase_; }

  private:
    void TakeByte(std::uint8_t byte);
    void TakeBlockByte(std::uint8_t byte);
    void HandleLine(std::string_view line);
    void HandleDbgItem(std::int32_t code, std::int32_t value);
    void HandleTst();
    void HandleTps(std::string_view code, std::string_view text);
    void HandleBlock();
    void StartPart(int part);
    void Announce(std::int32_t total);
    void StartBlocks();
    void FinishImage(std::int32_t acknowledgement);
    void ResetTransfer();

    void Reply(std::string_view bytes);
    struct StatusItem {
        std::int32_t code;
        std::int32_t value;
    };
    void ReplyStatus(std::int32_t code, std::int32_t value);
    // One DBG sentence with up to four items.
    void ReplyItems(std::initializer_list<StatusItem> items);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    DeviceConfig config_;
    DeviceObserver& observer_;
    TimePoint start_;
    std::time_t utc_at_start_;
    TimePoint now_;

    ByteQueue transmit_;
    ByteQueue scratch_;
    DelayedQueue delayed_;
    std::mt19937 noise_random_{20240611u};
    TimePoint next_traffic_;

    char line_[128] = {};
    std::size_t line_length_ = 0;
    bool line_overflow_ = false;
    bool line_in_block_mode_ = false;

    int request_step_ = 0;  // 1 after DBG 700, 2 after DBG 90
    int identity_answers_ = 0;

    Phase phase_ = Phase::Idle;
    int part_ = 0;
    std::int32_t announced_total_ = 0;
    int announcements_ = 0;
    TimePoint last_announcement_;

    std::size_t block_size_;
    std::uint8_t block_[kSumBlockSize] = {};
    std::size_t block_fill_ = 0;
    TimePoint last_block_byte_;
    std::int32_t blocks_received_ = 0;
    std::uint32_t data_sum_ = 0;
    std::vector<std::uint8_t> image_;
    bool stalled_ = false;
    bool resend_done_ = false;

    bool hang_up_requested_ = false;
    bool upgrade_complete_ = false;
};

}  // namespace tideload::sim
