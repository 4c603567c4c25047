#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tideload::sim {

// A fault tied to a block number: fires at the k-th block of a part (counted
// from 1), in the given part only or, with part 0, in the first part that
// reaches block k.
struct BlockFault {
    int block = 0;  // 0: off
    int part = 0;
    bool Matches(int part_number, int block_number) const {
        return block > 0 && block == block_number && (part == 0 || part == part_number);
    }
};

// Faults a test can ask of the device. Each is off by default.
struct FaultPlan {
    bool silent = false;             // answers nothing, sends nothing
    bool second_serial = false;      // every second identity block names the other serial number
    bool no_class = false;           // the identity block has no "[ClassA]=" line
    bool noise = false;              // noise bytes and over-long lines among the traffic
    bool sentence_in_block = false;  // a sentence line inside the identity block
    bool second_reading_differs = false;  // the third, fifth, seventh ... identity blocks:
                                          // other class digit and language
    bool ack_with_sum = false;       // the end block's acknowledgement and -8889 in one sentence
    bool stray_after_yes = false;    // a DBG without a status item before the first status
    BlockFault wrong_count;          // acknowledges block k with k + 1
    std::vector<BlockFault> resend;  // each asks once for its block again (-1)
    BlockFault stall;                // no acknowledgement from block k on
    BlockFault hang_up;              // closes the pseudo-terminal when block k arrives
    BlockFault fail_at;              // reports -4444 for block k instead of acknowledging it
    BlockFault dup_ack;              // acknowledges block k twice
    BlockFault reboot;               // restarts once when block k arrives, then the boot banner
    BlockFault partial_line;         // half of block k's acknowledgement, then silent for good
    BlockFault late_ack;             // block k's acknowledgement leaves late_ack_delay late
    int sum_mismatch_part = 0;       // answers the byte sum of this part with -4445 (0: off)
    int upgrade_fail_part = 0;       // reports -4444 for this part (0: off)
    int early_done_part = 0;         // reports -8888 for this part without the byte sum (0: off)
    bool fail_between = false;       // answers DBG 107=2 after a programmed kernel with -4444
    bool keeps_old_version = false;  // after the post-upgrade restart still names the old versions
    // Restarts once instead of answering the right byte sum of this part,
    // program_delay after it, then sends the boot banner (0: off).
    int reboot_programming_part = 0;
    // Answers the byte sum and DBG 107=2 only this much later (programming the flash).
    std::chrono::milliseconds program_delay{0};
    std::chrono::milliseconds late_ack_delay{0};
};

// Adds one fault given as NAME, NAME:K or NAME:K@PART (block faults),
// NAME[:PART] (sum-mismatch, upgrade-fail, early-done) or prog-delay:SECONDS.
// On a bad text returns false and says why in error.
bool AddFault(std::string_view option, FaultPlan& plan, std::string& error);

// The fault names with a short description, for the program's help text.
std::string_view FaultHelp();

}  // namespace tideload::sim
