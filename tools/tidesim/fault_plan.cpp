/*
 * Turns each --fault option text into settings on a FaultPlan and supplies the matching help text.
 * AddFault splits the option at its first colon into a name and an argument, then tries its tables
 * in turn: flags that take no argument, block faults read as K or K@PART, and part faults with an
 * optional part. It then handles the single prog-delay setting, and resend, which alone is
 * collected into a list. Each table entry holds a pointer to the FaultPlan member it sets, so a
 * new fault of an existing kind needs one table line plus its help entry. Errors come back as text
 * in the caller's string, with false returned.
 */
#include "tidesim/fault_plan.h"

#include <cstdint>

#include "tidesim/sentence_text.h"

namespace tideload::sim {
namespace {

// Accepts only whole numbers from 1 upward, as ParseDecimal reads them; value is left untouched on
// a false return.
bool ParsePositive(std::string_view text, int& value) {
    std::int32_t parsed = 0;
    if (!ParseDecimal(text, parsed) || parsed < 1) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParsePart(std::string_view text, int& part) {
    return ParsePositive(text, part) && part <= 2;
}

// Splits K@PART at the first '@': "7@2" gives block 7 in part 2, and "7" gives block 7 with part
// 0, meaning any part. The result goes straight into the caller's BlockFault, so it is only fully
// set on a true return.
bool ParseBlockFault(std::string_view name, std::string_view argument, BlockFault& fault,
                     std::string& error) {
    std::string_view block_text = argument;
    std::string_view part_text;
    const std::size_t at = argument.find('@');
    if (at != std::string_view::npos) {
        block_text = argument.substr(0, at);
        part_text = argument.substr(at + 1);
    }
    if (!ParsePositive(block_text, fault.block)) {
        error = std::string(name) + ": needs a block number from 1 on, as " + std::string(name) +
                ":K or " + std::string(name) + ":K@PART";
        return false;
    }
    // Reset part so that an earlier K@PART of the same fault does not survive a later plain K.
    fault.part = 0;
    if (at != std::string_view::npos && !ParsePart(part_text, fault.part)) {
        error = std::string(name) + ": part must be 1 (kernel) or 2 (application), got \"" +
                std::string(part_text) + "\"";
        return false;
    }
    return true;
}

// No argument at all, as in "sum-mismatch" or "sum-mismatch:", means part 1; otherwise the
// argument must be 1 or 2.
bool ParsePartFault(std::string_view name, std::string_view argument, int& part,
                    std::string& error) {
    if (argument.empty()) {
        part = 1;
        return true;
    }
    if (!ParsePart(argument, part)) {
        error = std::string(name) + ": part must be 1 (kernel) or 2 (application), got \"" +
                std::string(argument) + "\"";
        return false;
    }
    return true;
}

// Seconds as "60", "0.5" or "1.125": the flash takes its time in milliseconds
// at the finest, and an hour is more than any host waits.
bool ParseSeconds(std::string_view text, std::chrono::milliseconds& value) {
    constexpr std::int64_t kMaxMilliseconds = 3600 * 1000;
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    // Rules out an empty whole part (".5"), a point with nothing after it ("1."), more than four
    // whole digits or more than three decimals; four digits keep the whole at most 9999 s before
    // the one-hour cap below.
    if (whole.empty() || whole.size() > 4 || fraction.size() > 3 ||
        (point != std::string_view::npos && fraction.empty())) {
        return false;
    }
    std::int64_t milliseconds = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') {
            return false;
        }
        milliseconds = milliseconds * 10 + (c - '0');
    }
    milliseconds *= 1000;
    // The first decimal weighs 100 ms, the second 10 and the third 1: "1.125" gives 1000 + 100 +
    // 20 + 5 = 1125 ms, and "0.5" gives 500.
    std::int64_t scale = 100;
    for (const char c : fraction) {
        if (c < '0' || c > '9') {
            return false;
        }
        milliseconds += (c - '0') * scale;
        scale /= 10;
    }
    // Caps at one hour, so "3600" passes while "3600.001" and "4000" fail.
    if (milliseconds > kMaxMilliseconds) {
        return false;
    }
    value = std::chrono::milliseconds(milliseconds);
    return true;
}

}  // namespace

// Splits at the first colon only, so any later colon stays in the argument. An unknown name fails
// with the whole option echoed back in error.
bool AddFault(std::string_view option, FaultPlan& plan, std::string& error) {
    std::string_view name = option;
    std::string_view argument;
    const std::size_t colon = option.find(':');
    if (colon != std::string_view::npos) {
        name = option.substr(0, colon);
        argument = option.substr(colon + 1);
    }
    struct Flag {
        std::string_view name;
        bool FaultPlan::*member;
    };
    static constexpr Flag kFlags[] = {
        {"silent", &FaultPlan::silent},
        {"second-serial", &FaultPlan::second_serial},
        {"no-class", &FaultPlan::no_class},
        {"noise", &FaultPlan::noise},
        {"sentence-in-block", &FaultPlan::sentence_in_block},
        {"second-reading-differs", &FaultPlan::second_reading_differs},
        {"ack-with-sum", &FaultPlan::ack_with_sum},
        {"stray-after-yes", &FaultPlan::stray_after_yes},
        {"fail-between", &FaultPlan::fail_between},
        {"keeps-old-version", &FaultPlan::keeps_old_version},
    };
    for (const Flag& flag : kFlags) {
        if (name == flag.name) {
            // The colon alone rejects a flag even with nothing after it, as in "silent:".
            if (colon != std::string_view::npos) {
                error = std::string(name) + ": takes no argument";
                return false;
            }
            // Sets the FaultPlan member through the table's member pointer; giving the same flag
            // twice just sets it again.
            plan.*flag.member = true;
            return true;
        }
    }
    struct Block {
        std::string_view name;
        BlockFault FaultPlan::*member;
    };
    static constexpr Block kBlocks[] = {
        {"wrong-count", &FaultPlan::wrong_count},
        {"stall", &FaultPlan::stall},
        {"hangup", &FaultPlan::hang_up},
        {"fail-at", &FaultPlan::fail_at},
        {"dup-ack", &FaultPlan::dup_ack},
        {"reboot", &FaultPlan::reboot},
        {"partial-line", &FaultPlan::partial_line},
    };
    for (const Block& block : kBlocks) {
        if (name == block.name) {
            // Each of these block faults holds one value, so a second option of the same name
            // replaces the first.
            return ParseBlockFault(name, argument, plan.*block.member, error);
        }
    }
    // Resend is parsed into a local first and then appended, so it can be repeated and a bad text
    // adds no entry; two resend:4 options give two entries, which the help text describes as
    // asking twice in a row.
    if (name == "resend") {
        BlockFault fault;
        if (!ParseBlockFault(name, argument, fault, error)) {
            return false;
        }
        plan.resend.push_back(fault);
        return true;
    }
    struct Part {
        std::string_view name;
        int FaultPlan::*member;
    };
    static constexpr Part kParts[] = {
        {"sum-mismatch", &FaultPlan::sum_mismatch_part},
        {"upgrade-fail", &FaultPlan::upgrade_fail_part},
        {"early-done", &FaultPlan::early_done_part},
        {"reboot-programming", &FaultPlan::reboot_programming_part},
    };
    // A later option of the same name overwrites the part chosen earlier.
    for (const Part& part : kParts) {
        if (name == part.name) {
            return ParsePartFault(name, argument, plan.*part.member, error);
        }
    }
    // prog-delay needs its argument: without a colon the argument is empty, and ParseSeconds
    // rejects an empty whole part.
    if (name == "prog-delay") {
        if (!ParseSeconds(argument, plan.program_delay)) {
            error =
                "prog-delay: needs seconds from 0 to 3600 with at most three decimals, as "
                "prog-delay:0.5 or prog-delay:60, got \"" +
                std::string(argument) + "\"";
            return false;
        }
        return true;
    }
    error = "unknown fault \"" + std::string(option) + "\"";
    return false;
}

// Must be kept in step with the tables in AddFault when a fault is added; the text is a string
// literal, so the returned view stays valid for the whole program.
std::string_view FaultHelp() {
    return "Faults (--fault, repeatable):\n"
           "  silent              answer nothing and send no traffic\n"
           "  second-serial       every second identity block names --alt-serial\n"
           "  no-class            leave the \"[ClassA]=\" line out of the identity block\n"
           "  sentence-in-block   put a sentence line inside the identity block\n"
           "  second-reading-differs\n"
           "                      the third, fifth, seventh ... identity blocks name another\n"
           "                      class digit and language, the others the configured ones:\n"
           "                      no two readings in a row after the first agree\n"
           "  noise               send noise bytes and over-long lines with the traffic\n"
           "  wrong-count:K[@P]   acknowledge block K with K + 1\n"
           "  resend:K[@P]        ask once for block K again (status -1); repeatable, and\n"
           "                      given n times for one block asks n times in a row\n"
           "  stall:K[@P]         acknowledge no block from K on\n"
           "  hangup:K[@P]        close the pseudo-terminal when block K arrives\n"
           "  fail-at:K[@P]       report -4444 for block K instead of acknowledging it\n"
           "  dup-ack:K[@P]       acknowledge block K twice (two DBG 104=K)\n"
           "  reboot:K[@P]        restart once when block K arrives: the transfer is\n"
           "                      forgotten, nothing is answered for --restart-ms, then the\n"
           "                      identity block is sent unasked and the traffic resumes\n"
           "  partial-line:K[@P]  send the first half of block K's acknowledgement (no\n"
           "                      line end), then nothing ever again\n"
           "  sum-mismatch[:P]    answer the byte sum of part P (default 1) with -4445\n"
           "  upgrade-fail[:P]    report -4444 for part P (default 1)\n"
           "  early-done[:P]      report -8888 for part P (default 1) right after its end\n"
           "                      block, without asking for the byte sum\n"
           "  reboot-programming[:P]\n"
           "                      restart once instead of answering the right byte sum of\n"
           "                      part P (default 1), after the prog-delay: nothing is\n"
           "                      programmed, then the identity block is sent unasked\n"
           "  ack-with-sum        acknowledge the end block and ask for the byte sum in\n"
           "                      one sentence\n"
           "  stray-after-yes     send a DBG without a status item between the\n"
           "                      announcements and the first status (104 = 0)\n"
           "  prog-delay:S        answer the byte sum and DBG 107=2 only S seconds later\n"
           "                      (as 0.5 or 60); the traffic goes on meanwhile\n"
           "  fail-between        answer DBG 107=2 after a programmed kernel with -4444\n"
           "  keeps-old-version   after the restart that follows the upgrade, still name\n"
           "                      the old firmware and bootloader versions\n"
           "  (P: 1 kernel, 2 application; without @P a block fault fires in the first\n"
           "   part that reaches block K)\n";
}

}  // namespace tideload::sim
