/*
 * Simulates a device on a serial line that is upgraded by a host. Incoming bytes flow from Receive
 * through TakeByte either into fixed-size blocks (TakeBlockByte, HandleBlock) or into text lines
 * (HandleLine), which are dispatched to the DBG, TST and TPS handlers. A transfer moves through
 * its phases in order: a part is named, its block count is announced, the blocks are acknowledged
 * one by one, the end block is followed by a byte-sum request, and the TPS answer finally reports
 * the part as programmed. Replies pass through Reply, which adds latency and jitter, either
 * straight into transmit_ or into the delayed_ queue. Tick must be called at the time NextDeadline
 * gives; it releases due replies, runs restarts and timeouts and sends periodic traffic, while the
 * FaultPlan in the config bends each step and record_ notes what happened to each part.
 */
#include "tidesim/device_model.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "tidesim/sentence_text.h"

namespace tideload::sim {
namespace {

// Values of the status item: -1 asks for the current block again, -8889 asks for the byte sum
// after the end block, -8888 reports a part programmed, and -4445 and -4444 report a byte-sum
// mismatch and a failed upgrade.
constexpr std::int32_t kResendBlock = -1;
constexpr std::int32_t kSendByteSum = -8889;
constexpr std::int32_t kPartProgrammed = -8888;
constexpr std::int32_t kByteSumMismatch = -4445;
constexpr std::int32_t kUpgradeFailed = -4444;

// An identity request is DBG 700=1 followed by DBG 90=0 and then a TST. Item 103 announces a block
// count, 104 carries a status and 107 names a part; code 40 is the only TPS code that is accepted.
constexpr std::int32_t kItemRequestFirst = 700;
constexpr std::int32_t kItemRequestSecond = 90;
constexpr std::int32_t kItemAnnounce = 103;
constexpr std::int32_t kItemStatus = 104;
constexpr std::int32_t kItemPart = 107;
// Blocks start at the fifth matching announcement, or after kAnnounceGap without a further one
// (see Tick).
constexpr int kAnnouncementsExpected = 5;
constexpr std::int32_t kByteSumCode = 40;
// The host's first answer identifies the device, the ones after are its
// readings, taken until two in a row agree; second-reading-differs changes
// every other block from the third on, so that no two in a row do.
constexpr int kFirstOtherReading = 3;

// A DBG sentence with four items of the widest values, check sum and CR LF.
constexpr std::size_t kSentenceCapacity = 144;

// A part fault names part 1 or 2; its 0 means off and must not match a
// transfer whose part the host never named (or the device forgot).
bool PartFaultMatches(int fault_part, int part) {
    return fault_part != 0 && fault_part == part;
}

// Converts to long long so the count matches the %lld used by Log.
long long Milliseconds(std::chrono::milliseconds duration) {
    return static_cast<long long>(duration.count());
}

// Items of a DBG sentence: four (code, value) pairs after the address field.
constexpr std::size_t kDbgDataFields = 8;

// Accepts exactly eight digits in 0-9 or A-F, most significant first; lowercase letters are
// rejected. For example, "0000001F" gives 31.
bool IsHexText(std::string_view text, std::uint32_t& value) {
    if (text.size() != 8) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return true;
}

}  // namespace

// The jitter generator is seeded from the config, so the same seed repeats the same reply delays.
// The block size follows the identity's class digit. Each resend fault gets one flag, so each
// fires at most once.
DeviceModel::DeviceModel(DeviceConfig config, DeviceObserver& observer, TimePoint start,
                         std::time_t utc_at_start)
    : config_(std::move(config)),
      observer_(observer),
      start_(start),
      utc_at_start_(utc_at_start),
      now_(start),
      jitter_draw_(config_.jitter_seed),
      next_traffic_(start),
      block_size_(BlockSizeForClass(config_.identity.class_digit)),
      resend_fired_(config_.faults.resend.size(), false) {}

// Power is advanced before any byte is taken, so a restart that falls due before these bytes makes
// them lost. Once the device is no longer On (Restarting or Mute), the rest of the span is counted
// as lost. After a hang-up, nothing more is taken.
void DeviceModel::Receive(std::span<const std::uint8_t> bytes, TimePoint now) {
    now_ = now;
    AdvancePower(now);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (hang_up_requested_) {
            return;
        }
        if (power_ != Power::On) {
            lost_while_restarting_ += bytes.size() - i;
            return;
        }
        TakeByte(bytes[i]);
    }
}

void DeviceModel::TakeByte(std::uint8_t byte) {
    // Between blocks a "$" starts a text line: a host that gave up in the
    // middle of a transfer starts over with sentences, and the device must
    // still hear them.
    const bool block_byte =
        phase_ == Phase::Blocks && !line_in_block_mode_ && !(block_fill_ == 0 && byte == '$');
    // Once a line has begun during a transfer, line_in_block_mode_ routes its remaining bytes up
    // to the LF to the line buffer, even though they are not "$".
    if (block_byte) {
        TakeBlockByte(byte);
        return;
    }
    if (phase_ == Phase::Blocks) {
        line_in_block_mode_ = true;
    }
    // The view is taken before the length is reset. HandleLine reads the line before any further
    // byte can overwrite line_.
    if (byte == '\n') {
        const bool overflow = line_overflow_;
        const std::string_view line(line_, line_length_);
        line_length_ = 0;
        line_overflow_ = false;
        line_in_block_mode_ = false;
        // An overlong line is dropped whole instead of being cut, so a truncated sentence never
        // reaches the check-sum test.
        if (overflow) {
            Log("rx: line longer than %zu characters dropped", sizeof line_);
            return;
        }
        HandleLine(line);
        return;
    }
    // CR is dropped, so lines ending in CR LF and lines ending in LF alone are read the same way.
    if (byte == '\r') {
        return;
    }
    // Once the buffer is full, every further character is discarded up to the LF, and the whole
    // line is then dropped.
    if (line_length_ == sizeof line_) {
        line_overflow_ = true;
        return;
    }
    line_[line_length_++] = static_cast<char>(byte);
}

void DeviceModel::TakeBlockByte(std::uint8_t byte) {
    // From a part's first block byte on, naming a part starts a new transfer.
    part_request_ = 0;
    // Every byte is counted, including the bytes of blocks that are later refused or asked for
    // again.
    if (PartRecord* record = CurrentRecord()) {
        ++record->block_bytes_received;
    }
    block_[block_fill_++] = byte;
    // The partial-block timeout in Tick is measured from this time.
    last_block_byte_ = now_;
    // A block is handled only when exactly block_size_ bytes have been collected. A short block is
    // caught by the timeout instead.
    if (block_fill_ == block_size_) {
        HandleBlock();
        block_fill_ = 0;
    }
}

void DeviceModel::HandleLine(std::string_view line) {
    if (line.empty()) {
        return;
    }
    if (!ChecksumValid(line)) {
        Log("rx: ignored (no valid check sum): %.*s", static_cast<int>(line.size()), line.data());
        return;
    }
    const SentenceFields fields = SplitSentence(line);
    if (fields.count == 0) {
        return;
    }
    // Two address forms are accepted: "PQXN,<one letter>,<name>,..." with data from field 3, or a
    // four-character address starting with P whose last three letters are the name, e.g. "PDBG"
    // gives "DBG" with data from field 1.
    const std::string_view address = fields.field[0];
    std::size_t first_data = 1;
    std::string_view name = address.substr(1);
    if (address == "PQXN" && fields.count >= 3 && fields.field[1].size() == 1) {
        name = fields.field[2];
        first_data = 3;
    } else if (address.size() != 4 || address[0] != 'P') {
        return;
    }
    const std::size_t data_fields = fields.count - first_data;
    // Each sentence type needs an exact data-field count: 8 for DBG, 5 for TST and 2 for TPS. Any
    // other count is ignored.
    if (name == "DBG" && data_fields == kDbgDataFields) {
        for (std::size_t i = 0; i < kDbgDataFields; i += 2) {
            std::int32_t code = 0;
            std::int32_t value = 0;
            const std::string_view code_text = fields.field[first_data + i];
            // An empty code is an unused item slot, as produced by the ",," padding in
            // ComposeItems.
            if (code_text.empty()) {
                continue;
            }
            // An unreadable item skips only itself; the other items of the same sentence are still
            // handled.
            if (!ParseDecimal(code_text, code) ||
                !ParseDecimal(fields.field[first_data + i + 1], value)) {
                Log("rx: DBG item %zu unreadable: %.*s", i / 2 + 1, static_cast<int>(line.size()),
                    line.data());
                continue;
            }
            HandleDbgItem(code, value);
        }
    } else if (name == "TST" && data_fields == 5) {
        HandleTst();
    } else if (name == "TPS" && data_fields == 2) {
        HandleTps(fields.field[first_data], fields.field[first_data + 1]);
    } else {
        Log("rx: ignored: %.*s", static_cast<int>(line.size()), line.data());
    }
}

void DeviceModel::HandleDbgItem(std::int32_t code, std::int32_t value) {
    // request_step_ reaches 2 only when 90=0 follows 700=1. A 90=0 on its own is logged and
    // ignored, and a new 700=1 starts the pair again.
    if (code == kItemRequestFirst && value == 1) {
        request_step_ = 1;
    } else if (code == kItemRequestSecond && value == 0 && request_step_ == 1) {
        request_step_ = 2;
    } else if (code == kItemPart) {
        if (value == 1 || value == 2) {
            StartPart(value);
        } else {
            Log("rx: part %" PRId32 " unknown, ignored", value);
        }
    } else if (code == kItemAnnounce) {
        Announce(value);
    } else {
        Log("rx: DBG item %" PRId32 "=%" PRId32 " ignored", code, value);
    }
}

void DeviceModel::HandleTst() {
    if (request_step_ != 2) {
        Log("rx: TST without the two DBG texts before it, ignored");
        return;
    }
    // The step is reset, so each identity answer needs its own pair of DBG items first.
    request_step_ = 0;
    if (config_.faults.silent) {
        return;
    }
    // With identity_answers_ counting from 1, the alternate serial goes on answers 2, 4, 6 and so
    // on, and the other reading goes on answers 3, 5, 7 and so on.
    ++identity_answers_;
    const FaultPlan& faults = config_.faults;
    const IdentityVariant variant{
        .alt_serial = faults.second_serial && identity_answers_ % 2 == 0,
        .no_class = faults.no_class,
        .sentence_inside = faults.sentence_in_block,
        .other_reading = faults.second_reading_differs && identity_answers_ >= kFirstOtherReading &&
                         (identity_answers_ - kFirstOtherReading) % 2 == 0,
        .upgraded = upgraded_,
    };
    // Once the device has restarted after the upgrade, any identity answer counts as a
    // confirmation. reported_new_version stays true if any such answer named the new version.
    if (restarted_after_upgrade_ != TimePoint::max()) {
        identity_answered_after_upgrade_ = true;
        record_.reported_new_version = record_.reported_new_version || upgraded_;
    }
    scratch_.Clear();
    AppendIdentityBlock(config_.identity, variant, scratch_);
    Reply(scratch_.Front());
    Log("tx: identity block %d (S/N %s)", identity_answers_,
        variant.alt_serial ? config_.identity.alt_serial.c_str() : config_.identity.serial.c_str());
}

void DeviceModel::StartPart(int part) {
    // The same part named again before any block byte (part_request_ is cleared by the first block
    // byte and by a restart) is answered again instead of starting a new transfer.
    if (part == part_request_) {
        AnswerAgain(part_answer_, "DBG 107");
        return;
    }
    if (phase_ != Phase::Idle) {
        Log("rx: part %d requested during a transfer, the transfer is dropped", part);
    }
    ResetTransfer();
    answered_sum_.clear();
    BeginRecord(part);
    part_request_ = part;
    // The application is named right after the kernel was programmed: while
    // the flash is still being written the answer waits.
    const std::chrono::milliseconds delay =
        part == 2 ? config_.faults.program_delay : std::chrono::milliseconds(0);
    if (delay.count() > 0) {
        Log("fault: the answer to DBG 107=%d waits %lld ms (programming)", part,
            Milliseconds(delay));
    }
    // With fail_between set, part 2 is refused once the kernel is programmed. part_ is set to 0 so
    // that no fault keyed to a part matches afterwards.
    if (part == 2 && kernel_programmed_ && config_.faults.fail_between) {
        Log("fault: reporting an upgrade failure instead of taking part 2");
        part_ = 0;
        part_answer_ = {kItemStatus, kUpgradeFailed,
                        ReplyStatus(kItemStatus, kUpgradeFailed, delay)};
        return;
    }
    part_ = part;
    Log("rx: part %d (%s) requested", part, part == 1 ? "kernel" : "application");
    // The answer's code, value and leave time are kept so that AnswerAgain can tell whether it is
    // still queued.
    part_answer_ = {kItemPart, part, ReplyStatus(kItemPart, part, delay)};
}

void DeviceModel::AnswerAgain(const Answer& answer, const char* command) {
    // While the first answer still waits in the queue, no second copy is sent. Otherwise the copy
    // goes with latency and jitter only, without the first answer's extra delay.
    if (now_ < answer.leaves) {
        Log("rx: %s repeated while its answer waits to leave; that answer serves both", command);
        return;
    }
    Log("rx: %s repeated; the same answer again", command);
    ReplyStatus(answer.code, answer.value);
}

void DeviceModel::Announce(std::int32_t total) {
    if (total < 1 || total > kMaxBlocks) {
        Log("rx: announcement of %" PRId32 " blocks ignored (1 to %" PRId32 ")", total, kMaxBlocks);
        return;
    }
    // A repeat of the announcement after blocks have begun, but before any block byte, is ignored
    // so that it does not restart the transfer.
    if (phase_ == Phase::Blocks && blocks_received_ == 0 && block_fill_ == 0 &&
        total == announced_total_) {
        return;  // a late copy of the announcement already answered
    }
    // A first announcement, or one with a different count, resets the transfer and counts from
    // one. For example, four announcements of 33 followed by one of 34 leave a count of 1 for 34.
    if (phase_ != Phase::Announced || total != announced_total_) {
        if (phase_ == Phase::Blocks || phase_ == Phase::AwaitingSum) {
            Log("rx: new announcement during a transfer, the transfer is dropped");
        }
        ResetTransfer();
        phase_ = Phase::Announced;
        announced_total_ = total;
    }
    last_announcement_ = now_;
    if (++announcements_ == kAnnouncementsExpected) {
        StartBlocks();
    }
}

void DeviceModel::StartBlocks() {
    Log("rx: %d announcement(s) of %" PRId32 " blocks for part %d", announcements_,
        announced_total_, part_);
    phase_ = Phase::Blocks;
    answered_sum_.clear();
    // A transfer with no part named since the last one (after a restart, or
    // the same part again) gets an entry of its own.
    if (CurrentRecord() == nullptr || CurrentRecord()->blocks_announced != 0) {
        BeginRecord(part_);
    }
    CurrentRecord()->blocks_announced = announced_total_;
    image_.clear();
    // Space is reserved for kFileBlockSize bytes per announced block, since every block is stored
    // in that form.
    image_.reserve(static_cast<std::size_t>(announced_total_) * kFileBlockSize);
    if (config_.faults.stray_after_yes) {
        Log("fault: a DBG without a status item before the first status");
        ReplyItems({{kItemAnnounce, announced_total_}});
    }
    // Status 0 tells the host that block 1 may come.
    ReplyStatus(kItemStatus, 0);
}

void DeviceModel::HandleBlock() {
    // The block is checked as the next one expected. Hang-up, restart and stall faults come before
    // the check, so they act on any bytes that fill a block; the remaining faults act only on a
    // block that passes.
    const int number = blocks_received_ + 1;
    const FaultPlan& faults = config_.faults;
    if (faults.hang_up.Matches(part_, number)) {
        Log("fault: hanging up at block %d", number);
        // From here on, Receive and Tick do nothing, so the device neither hears nor sends.
        hang_up_requested_ = true;
        record_.hung_up = true;
        return;
    }
    // reboot_done_ lets this fault restart the device only once per model, even though a restart
    // clears the transfer and the block will come again.
    if (!reboot_done_ && faults.reboot.Matches(part_, number)) {
        Log("fault: restarting at block %d", number);
        reboot_done_ = true;
        ScheduleRestart(now_, Restart{.boot_banner = true, .after_upgrade = false});
        return;
    }
    // A stall stays until ResetTransfer, which happens on a new part, a new announcement or a
    // restart. While it lasts, every block goes unanswered and the partial-block timeout is off.
    if (stalled_ || faults.stall.Matches(part_, number)) {
        if (!stalled_) {
            Log("fault: no acknowledgement from block %d on", number);
        }
        stalled_ = true;
        return;
    }
    const std::span<const std::uint8_t> block(block_, block_size_);
    const BlockCheck check = CheckBlock(block, number);
    if (!check.ok) {
        Log("rx: %s; asking for it again", check.problem.c_str());
        ReplyStatus(kItemStatus, kResendBlock);
        return;
    }
    if (faults.fail_at.Matches(part_, number)) {
        Log("fault: reporting an upgrade failure at block %d", number);
        ReplyStatus(kItemStatus, kUpgradeFailed);
        ResetTransfer();
        return;
    }
    if (ResendAsked(number)) {
        Log("fault: asking for block %d again", number);
        ReplyStatus(kItemStatus, kResendBlock);
        return;
    }
    if (number > announced_total_) {
        Log("rx: block %d beyond the %" PRId32 " announced; upgrade failed", number,
            announced_total_);
        ReplyStatus(kItemStatus, kUpgradeFailed);
        ResetTransfer();
        return;
    }
    std::uint8_t file_block[kFileBlockSize];
    ToFileForm(block, check.length, file_block);
    image_.insert(image_.end(), file_block, file_block + kFileBlockSize);
    data_sum_ += BlockDataSum(block, check.length);
    blocks_received_ = number;
    CurrentRecord()->blocks_received = number;
    // With wrong_count, the block is stored as its own number but acknowledged as the next one.
    std::int32_t acknowledgement = number;
    if (faults.wrong_count.Matches(part_, number)) {
        Log("fault: acknowledging block %d as %d", number, number + 1);
        acknowledgement = number + 1;
    }
    if (faults.partial_line.Matches(part_, number)) {
        SendHalfAcknowledgement(number, acknowledgement);
        return;
    }
    std::chrono::milliseconds delay{0};
    if (faults.late_ack.Matches(part_, number)) {
        delay = faults.late_ack_delay;
        Log("fault: acknowledging block %d %lld ms late", number, Milliseconds(delay));
    }
    if (faults.dup_ack.Matches(part_, number)) {
        Log("fault: acknowledging block %d twice", number);
        // The first copy takes any late delay and leaves delay at zero, so the second copy goes
        // without the extra wait.
        ReplyStatus(kItemStatus, acknowledgement, std::exchange(delay, {}));
    }
    // A data length of 0 marks the end block, which is itself counted in blocks_received_.
    if (check.length == 0) {
        FinishImage(acknowledgement, delay);
    } else {
        ReplyStatus(kItemStatus, acknowledgement, delay);
    }
}

bool DeviceModel::ResendAsked(int number) {
    const std::vector<BlockFault>& resend = config_.faults.resend;
    for (std::size_t i = 0; i < resend.size(); ++i) {
        // The first unfired fault that matches is used. Two faults on the same block therefore
        // make the device ask for it twice, on successive arrivals.
        if (!resend_fired_[i] && resend[i].Matches(part_, number)) {
            resend_fired_[i] = true;
            return true;
        }
    }
    return false;
}

void DeviceModel::FinishImage(std::int32_t acknowledgement, std::chrono::milliseconds delay) {
    // The announced total includes the end block. For example, with 33 announced, an end block
    // arriving as block 20 is acknowledged as 20 and then answered with the failure status.
    if (blocks_received_ != announced_total_) {
        ReplyStatus(kItemStatus, acknowledgement, delay);
        Log("rx: end block at %" PRId32 " of %" PRId32 " announced; upgrade failed",
            blocks_received_, announced_total_);
        ReplyStatus(kItemStatus, kUpgradeFailed);
        ResetTransfer();
        return;
    }
    Log("rx: image of part %d complete, %" PRId32 " blocks, byte sum %08" PRIX32, part_,
        blocks_received_, data_sum_);
    observer_.ImageReceived(part_, image_);
    PartRecord& record = *CurrentRecord();
    record.image_complete = true;
    const FaultPlan& faults = config_.faults;
    if (PartFaultMatches(faults.early_done_part, part_)) {
        Log("fault: reporting part %d programmed without asking for its byte sum", part_);
        record.programmed_without_sum = true;
        ReplyStatus(kItemStatus, acknowledgement, delay);
        ReplyStatus(kItemStatus, kPartProgrammed);
        ResetTransfer();
        return;
    }
    phase_ = Phase::AwaitingSum;
    // Both items go in one DBG sentence, which has room for four.
    if (faults.ack_with_sum) {
        Log("fault: acknowledging the end block and asking for the byte sum in one sentence");
        ReplyItems({{kItemStatus, acknowledgement}, {kItemStatus, kSendByteSum}}, delay);
    } else {
        ReplyStatus(kItemStatus, acknowledgement, delay);
        ReplyStatus(kItemStatus, kSendByteSum);
    }
}

void DeviceModel::HandleTps(std::string_view code_text, std::string_view text) {
    std::int32_t code = 0;
    if (!ParseDecimal(code_text, code) || code != kByteSumCode) {
        Log("rx: TPS code \"%.*s\" is not the byte sum (040), ignored",
            static_cast<int>(code_text.size()), code_text.data());
        return;
    }
    // Outside AwaitingSum, a TPS whose text equals the last one answered is treated as a repeat.
    // answered_sum_ is cleared by a new part, by StartBlocks and by a restart.
    if (phase_ != Phase::AwaitingSum) {
        if (!answered_sum_.empty() && text == answered_sum_) {
            AnswerAgain(sum_answer_, "TPS");
            return;
        }
        Log("rx: TPS while no byte sum is awaited, ignored");
        return;
    }
    std::uint32_t stated = 0;
    const bool readable = IsHexText(text, stated);
    const int part = part_;
    std::int32_t status = kPartProgrammed;
    // Failures are chosen in this order: an unreadable sum, a wrong sum, the forced mismatch, and
    // then the forced upgrade failure.
    if (!readable) {
        Log("rx: byte sum \"%.*s\" unreadable, expected %08" PRIX32, static_cast<int>(text.size()),
            text.data(), data_sum_);
        status = kByteSumMismatch;
    } else if (stated != data_sum_) {
        Log("rx: byte sum %08" PRIX32 ", expected %08" PRIX32, stated, data_sum_);
        status = kByteSumMismatch;
    } else if (PartFaultMatches(config_.faults.sum_mismatch_part, part)) {
        Log("fault: reporting a byte sum mismatch for part %d", part);
        status = kByteSumMismatch;
    } else if (PartFaultMatches(config_.faults.upgrade_fail_part, part)) {
        Log("fault: reporting an upgrade failure for part %d", part);
        status = kUpgradeFailed;
    }
    PartRecord& record = *CurrentRecord();
    // Records whether the stated sum was actually right, even when a fault then reports otherwise.
    record.byte_sum_ok = readable && stated == data_sum_;
    // The transfer is reset before answering, so a further TPS for this part is handled as a
    // repeat.
    ResetTransfer();
    const std::chrono::milliseconds delay = config_.faults.program_delay;
    // This fault applies only when the part would otherwise be programmed, and at most once. The
    // restart begins after the programming delay with no answer sent, so the part is never marked
    // programmed.
    if (status == kPartProgrammed && !reboot_programming_done_ &&
        PartFaultMatches(config_.faults.reboot_programming_part, part)) {
        Log("fault: restarting %lld ms into programming part %d, before answering",
            Milliseconds(delay), part);
        reboot_programming_done_ = true;
        ScheduleRestart(now_ + delay, Restart{.boot_banner = true, .after_upgrade = false});
        return;
    }
    if (delay.count() > 0) {
        Log("fault: answering the byte sum in %lld ms", Milliseconds(delay));
    }
    // answered is the time this reply leaves. After part 2, the restart that follows the upgrade
    // begins exactly then.
    const TimePoint answered = ReplyStatus(kItemStatus, status, delay);
    answered_sum_ = text;
    sum_answer_ = {kItemStatus, status, answered};
    if (status != kPartProgrammed) {
        return;
    }
    record.programmed_after_sum = true;
    Log("part %d programmed", part);
    if (part == 1) {
        // kernel_programmed_ is what lets the fail_between fault in StartPart refuse part 2.
        kernel_programmed_ = true;
    } else {
        upgrade_complete_ = true;
        ScheduleRestart(answered, Restart{.boot_banner = false, .after_upgrade = true});
    }
}

void DeviceModel::SendHalfAcknowledgement(int number, std::int32_t acknowledgement) {
    char sentence[kSentenceCapacity];
    const std::size_t length =
        ComposeItems({{kItemStatus, acknowledgement}}, sentence, sizeof sentence);
    Log("fault: %zu of the %zu characters acknowledging block %d, then silent for good", length / 2,
        length, number);
    // Integer halving, so a 21-character sentence sends 10 characters. Mute is never left:
    // AdvancePower acts only on On and Restarting, so nothing is heard or sent again apart from
    // replies already queued.
    Reply(std::string_view(sentence, length / 2));
    power_ = Power::Mute;
}

// Only one restart can be pending; a later call replaces it. Advancing power at once makes a
// restart due now begin before the next byte.
void DeviceModel::ScheduleRestart(TimePoint begins, Restart restart) {
    restart_begins_ = begins;
    restart_ = restart;
    AdvancePower(now_);
}

// Both steps can run in one call. For example, with the restart due at 100 ms and a 50 ms restart
// time, a call at 200 ms goes through BeginRestart and Wake together.
void DeviceModel::AdvancePower(TimePoint now) {
    if (power_ == Power::On && now >= restart_begins_) {
        BeginRestart();
    }
    if (power_ == Power::Restarting && now >= awake_at_) {
        Wake();
    }
}

void DeviceModel::BeginRestart() {
    power_ = Power::Restarting;
    // The wake time counts from when the restart was due, not from when it was noticed, and
    // restart_begins_ is set to max so the restart does not fire again.
    awake_at_ = restart_begins_ + config_.restart_time;
    restart_begins_ = TimePoint::max();
    // A restart forgets everything the device was told.
    ResetTransfer();
    part_ = 0;
    part_request_ = 0;
    answered_sum_.clear();
    current_record_ = kNoRecord;
    request_step_ = 0;
    line_length_ = 0;
    line_overflow_ = false;
    // Reset here so that Wake's log counts only the bytes lost during this restart.
    lost_while_restarting_ = 0;
    Log("restarting%s: deaf and silent for %lld ms",
        restart_.after_upgrade ? " after the upgrade" : "", Milliseconds(config_.restart_time));
}

void DeviceModel::Wake() {
    power_ = Power::On;
    Log("restarted; %zu byte(s) heard while restarting were lost", lost_while_restarting_);
    if (restart_.after_upgrade) {
        upgraded_ = !config_.faults.keeps_old_version;
        // HandleTst compares against this time to tell identity answers given after the upgrade.
        restarted_after_upgrade_ = awake_at_;
        record_.restarted_after_upgrade = true;
        identity_answered_after_upgrade_ = false;
        if (!upgraded_) {
            Log("fault: still naming the old versions");
        }
    }
    if (!restart_.boot_banner || config_.faults.silent) {
        return;
    }
    // The boot banner is no answer: it does not count as a reading, and it
    // leaves at once, as traffic does.
    const IdentityVariant variant{
        .no_class = config_.faults.no_class,
        .sentence_inside = config_.faults.sentence_in_block,
        .upgraded = upgraded_,
    };
    scratch_.Clear();
    AppendIdentityBlock(config_.identity, variant, scratch_);
    // The banner goes straight to transmit_, with no latency, jitter or queue.
    transmit_.Append(scratch_.Front());
    Log("tx: identity block unasked (boot banner)");
}

// Clears only the state of the current transfer. part_, kernel_programmed_ and the records are
// kept.
void DeviceModel::ResetTransfer() {
    phase_ = Phase::Idle;
    announced_total_ = 0;
    announcements_ = 0;
    block_fill_ = 0;
    blocks_received_ = 0;
    data_sum_ = 0;
    stalled_ = false;
    line_in_block_mode_ = false;
}

void DeviceModel::Tick(TimePoint now, bool host_backlogged) {
    now_ = now;
    if (hang_up_requested_) {
        return;
    }
    // Due replies are moved before the power check, so they still leave while the device is
    // restarting or mute.
    delayed_.MoveDue(now, transmit_);
    AdvancePower(now);
    if (power_ != Power::On) {
        return;
    }
    // Fewer than five announcements are enough once kAnnounceGap has passed since the last one.
    if (phase_ == Phase::Announced && now - last_announcement_ >= kAnnounceGap) {
        StartBlocks();
    }
    // A block left incomplete for kPartialBlockTimeout is discarded and asked for again. The
    // number logged is the block that was expected.
    if (phase_ == Phase::Blocks && block_fill_ > 0 && !stalled_ &&
        now - last_block_byte_ >= kPartialBlockTimeout) {
        Log("rx: block %" PRId32 " incomplete (%zu of %zu bytes); asking for it again",
            blocks_received_ + 1, block_fill_, block_size_);
        block_fill_ = 0;
        ReplyStatus(kItemStatus, kResendBlock);
    }
    const auto interval = std::chrono::milliseconds(config_.traffic.interval_ms);
    if (config_.faults.silent || interval.count() == 0 || now < next_traffic_) {
        return;
    }
    // Traffic advances one interval per send. If Tick came more than one interval late, the
    // schedule restarts from now instead of catching up with a burst. For example, with a 1000 ms
    // interval, next 5000 and a Tick at 7500, the next send is at 8500.
    next_traffic_ += interval;
    if (next_traffic_ <= now) {
        next_traffic_ = now + interval;
    }
    // A backlogged host skips this round: the schedule has already advanced, so the traffic is
    // dropped rather than deferred.
    if (host_backlogged) {
        return;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - start_);
    // The UTC time is the start time plus the whole seconds elapsed.
    AppendTraffic(config_.traffic, utc_at_start_ + elapsed.count(), transmit_);
    if (config_.faults.noise) {
        AppendNoise(noise_random_, transmit_);
    }
}

// Returns the earliest time at which Tick has work to do, using the same conditions as Tick. When
// mute, only queued replies count; when restarting, the wake time counts as well.
TimePoint DeviceModel::NextDeadline() const {
    TimePoint deadline = delayed_.Empty() ? TimePoint::max() : delayed_.NextDue();
    if (power_ == Power::Mute) {
        return deadline;
    }
    if (power_ == Power::Restarting) {
        return std::min(deadline, awake_at_);
    }
    deadline = std::min(deadline, restart_begins_);
    if (!config_.faults.silent && config_.traffic.interval_ms > 0) {
        deadline = std::min(deadline, next_traffic_);
    }
    if (phase_ == Phase::Announced) {
        deadline = std::min(deadline, last_announcement_ + kAnnounceGap);
    }
    if (phase_ == Phase::Blocks && block_fill_ > 0 && !stalled_) {
        deadline = std::min(deadline, last_block_byte_ + kPartialBlockTimeout);
    }
    return deadline;
}

TimePoint DeviceModel::Reply(std::string_view bytes, std::chrono::milliseconds extra) {
    // A silent device sends nothing and reports the reply as leaving now.
    if (config_.faults.silent) {
        return now_;
    }
    std::chrono::milliseconds delay = config_.latency + extra;
    if (config_.latency_jitter.count() > 0) {
        // The jitter adds a draw from jitter_draw_ between 0 and latency_jitter.
        delay += std::chrono::milliseconds(jitter_draw_.Between(0, config_.latency_jitter.count()));
    }
    // A reply goes straight to transmit_ only when it has no delay and nothing waits in the queue;
    // otherwise it joins the queue with its due time. The return value is when it leaves.
    if (delay.count() == 0 && delayed_.Empty()) {
        transmit_.Append(bytes);
        return now_;
    }
    return delayed_.Append(now_ + delay, bytes);
}

TimePoint DeviceModel::ReplyStatus(std::int32_t code, std::int32_t value,
                                   std::chrono::milliseconds extra) {
    return ReplyItems({{code, value}}, extra);
}

TimePoint DeviceModel::ReplyItems(std::initializer_list<StatusItem> items,
                                  std::chrono::milliseconds extra) {
    // Each status item sets the record's last status, so with several items the last one wins; for
    // example, ack_with_sum records -8889. This happens even when a silent device sends nothing.
    if (PartRecord* record = CurrentRecord()) {
        for (const StatusItem& item : items) {
            if (item.code == kItemStatus) {
                record->has_last_status = true;
                record->last_status = item.value;
            }
        }
    }
    char sentence[kSentenceCapacity];
    return Reply(std::string_view(sentence, ComposeItems(items, sentence, sizeof sentence)), extra);
}

std::size_t DeviceModel::ComposeItems(std::initializer_list<StatusItem> items, char* sentence,
                                      std::size_t capacity) const {
    char body[128];  // four items of the widest values fit
    // The header is "$PQXN,<letter>,DBG" when a letter is set, otherwise "$PDBG".
    int used = config_.dbg_letter != '\0'
                   ? std::snprintf(body, sizeof body, "$PQXN,%c,DBG", config_.dbg_letter)
                   : std::snprintf(body, sizeof body, "$PDBG");
    std::size_t count = 0;
    for (const StatusItem& item : items) {
        if (count == kDbgDataFields / 2) {
            break;
        }
        // Codes have at least three digits, so code 104 with value -1 gives ",104,-1". Items
        // beyond four are dropped.
        used += std::snprintf(body + used, sizeof body - static_cast<std::size_t>(used),
                              ",%03" PRId32 ",%" PRId32, item.code, item.value);
        ++count;
    }
    // Empty slots are padded with ",,", so every sentence has the eight data fields that
    // HandleLine requires of a DBG.
    for (; count < kDbgDataFields / 2; ++count) {
        used += std::snprintf(body + used, sizeof body - static_cast<std::size_t>(used), ",,");
    }
    return CloseSentence(body, sentence, capacity);
}

PartRecord* DeviceModel::CurrentRecord() {
    // An index is kept rather than a pointer, because push_back in BeginRecord may move the
    // entries of parts.
    return current_record_ == kNoRecord ? nullptr : &record_.parts[current_record_];
}

void DeviceModel::BeginRecord(int part) {
    record_.parts.push_back(PartRecord{.part = part});
    current_record_ = record_.parts.size() - 1;
}

void DeviceModel::Log(const char* format, ...) {
    // Messages longer than 255 characters are cut by vsnprintf.
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    observer_.Log(text);
}

}  // namespace tideload::sim
