#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tidesim/background_traffic.h"
#include "tidesim/byte_queue.h"
#include "tidesim/fault_plan.h"
#include "tidesim/firmware_block.h"
#include "tidesim/identity.h"
#include "tidesim/random_draw.h"
#include "tidesim/run_record.h"

namespace tideload::sim {

struct DeviceConfig {
    IdentityConfig identity;
    TrafficConfig traffic;
    FaultPlan faults;
    // Letter of the long DBG form ("$PQXN,C,DBG,..."); '\0' writes the short
    // form ("$PDBG,...").
    char dbg_letter = 'C';
    std::chrono::milliseconds latency{0};
    // Each reply leaves a further 0 to latency_jitter later, drawn from
    // jitter_seed; replies still never overtake one another.
    std::chrono::milliseconds latency_jitter{0};
    std::uint32_t jitter_seed = 20240611u;
    // How long a restart keeps the device deaf and silent (reboot fault, and
    // the restart that follows a programmed application).
    std::chrono::milliseconds restart_time{1000};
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
//
// Once the application is programmed the device restarts: for restart_time it
// hears and sends nothing, then its identity block names the new versions.
//
// A host that hears nothing for a while repeats its last command. A repeated
// DBG 107=p for the part the device is in, before any block of it, and a
// repeated TPS with a byte sum already answered get the same answer again:
// no new transfer, no second programming. While the first answer still waits
// to leave (latency, programming), it answers both and the repeat gets none.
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
    // The application has been programmed (answered -8888).
    bool UpgradeComplete() const { return upgrade_complete_; }
    // When the device came back from the restart that follows the upgrade;
    // TimePoint::max() until then.
    TimePoint RestartedAfterUpgrade() const { return restarted_after_upgrade_; }
    // Since then it has answered a device-information request.
    bool IdentityAnsweredAfterUpgrade() const { return identity_answered_after_upgrade_; }
    // Bytes still to leave, now or after the reply latency.
    bool HasPendingReplies() const { return !transmit_.Empty() || !delayed_.Empty(); }
    Phase CurrentPhase() const { return phase_; }
    const RunRecord& Record() const { return record_; }

  private:
    // Mute: silent for good (partial-line fault).
    enum class Power { On, Restarting, Mute };
    struct Restart {
        bool boot_banner;    // the identity block unasked once awake
        bool after_upgrade;  // the new versions from then on
    };
    // An answer kept for a repeat of the command it answered.
    struct Answer {
        std::int32_t code = 0;
        std::int32_t value = 0;
        TimePoint leaves{};
    };
    static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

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
    void FinishImage(std::int32_t acknowledgement, std::chrono::milliseconds delay);
    void ResetTransfer();
    void SendHalfAcknowledgement(int number, std::int32_t acknowledgement);
    void AnswerAgain(const Answer& answer, const char* command);
    bool ResendAsked(int number);
    // The record of the part being transferred; nullptr when none was begun.
    PartRecord* CurrentRecord();
    void BeginRecord(int part);

    void ScheduleRestart(TimePoint begins, Restart restart);
    // Starts and ends a scheduled restart when its time has come.
    void AdvancePower(TimePoint now);
    void BeginRestart();
    void Wake();

    // Each returns when the bytes leave: after the latency, its jitter and
    // extra, and never before a reply that is still waiting.
    TimePoint Reply(std::string_view bytes, std::chrono::milliseconds extra = {});
    struct StatusItem {
        std::int32_t code;
        std::int32_t value;
    };
    TimePoint ReplyStatus(std::int32_t code, std::int32_t value,
                          std::chrono::milliseconds extra = {});
    // One DBG sentence with up to four items.
    TimePoint ReplyItems(std::initializer_list<StatusItem> items,
                         std::chrono::milliseconds extra = {});
    std::size_t ComposeItems(std::initializer_list<StatusItem> items, char* sentence,
                             std::size_t capacity) const;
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
    RandomDraw jitter_draw_;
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
    std::vector<bool> resend_fired_;  // one per entry of the resend fault

    // The part named last and its answer, until the first block byte of it.
    int part_request_ = 0;
    Answer part_answer_;
    // The byte sum text last answered and its answer, until the next part.
    std::string answered_sum_;
    Answer sum_answer_;

    bool hang_up_requested_ = false;
    bool upgrade_complete_ = false;
    bool kernel_programmed_ = false;

    Power power_ = Power::On;
    TimePoint restart_begins_ = TimePoint::max();
    Restart restart_{};
    TimePoint awake_at_{};
    std::size_t lost_while_restarting_ = 0;
    bool reboot_done_ = false;
    bool reboot_programming_done_ = false;
    bool upgraded_ = false;  // the identity names the new versions
    TimePoint restarted_after_upgrade_ = TimePoint::max();
    bool identity_answered_after_upgrade_ = false;

    RunRecord record_;
    std::size_t current_record_ = kNoRecord;
};

}  // namespace tideload::sim
