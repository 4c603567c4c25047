/*
 * Checks AddFault, which reads one fault option into a FaultPlan and returns false with an error
 * text when it refuses it. Calls build up one plan: flags take no argument, part faults take a
 * part number, and block faults take a block number with an optional @part, where a missing part
 * leaves 0. BlockFault::Matches then decides from part and block which transfer a block fault
 * hits, 0 standing for either part. prog-delay takes seconds, at most 3600 with up to three
 * decimals, and is kept as milliseconds.
 */
#include "tidesim/fault_plan.h"

#include <gtest/gtest.h>

namespace tideload::sim {
namespace {

TEST(FaultPlanTest, ReadsEveryFault) {
    FaultPlan plan;
    std::string error;
    for (const char* option : {"silent",
                               "second-serial",
                               "no-class",
                               "noise",
                               "sentence-in-block",
                               "wrong-count:4",
                               "resend:2@2",
                               "resend:5",
                               "resend:5",
                               "stall:7@1",
                               "hangup:3",
                               "sum-mismatch",
                               "upgrade-fail:2",
                               "second-reading-differs",
                               "ack-with-sum",
                               "stray-after-yes",
                               "fail-at:5@2",
                               "early-done:2",
                               "dup-ack:6@1",
                               "reboot:8",
                               "partial-line:9@2",
                               "fail-between",
                               "keeps-old-version",
                               "reboot-programming:2",
                               "prog-delay:1.5"}) {
        // Every option goes into the same plan, so the checks below also show that options set
        // separate fields without clearing each other.
        EXPECT_TRUE(AddFault(option, plan, error)) << option << ": " << error;
    }
    EXPECT_TRUE(plan.silent && plan.second_serial && plan.no_class && plan.noise &&
                plan.sentence_in_block);
    // No @part is given, so part stays 0 and the fault hits block 4 in any part.
    EXPECT_EQ(plan.wrong_count.block, 4);
    EXPECT_EQ(plan.wrong_count.part, 0);
    // resend is kept once per time it is given: twice asks twice.
    ASSERT_EQ(plan.resend.size(), 3u);
    EXPECT_EQ(plan.resend[0].block, 2);
    EXPECT_EQ(plan.resend[0].part, 2);
    EXPECT_EQ(plan.resend[1].block, 5);
    EXPECT_EQ(plan.resend[2].block, 5);
    EXPECT_EQ(plan.resend[2].part, 0);
    EXPECT_EQ(plan.stall.block, 7);
    EXPECT_EQ(plan.stall.part, 1);
    EXPECT_EQ(plan.hang_up.block, 3);
    // sum-mismatch given bare sets part 1; early-done:2 below shows the same kind of fault taking
    // a number.
    EXPECT_EQ(plan.sum_mismatch_part, 1);
    EXPECT_EQ(plan.upgrade_fail_part, 2);
    EXPECT_TRUE(plan.second_reading_differs && plan.ack_with_sum && plan.stray_after_yes);
    EXPECT_EQ(plan.fail_at.block, 5);
    EXPECT_EQ(plan.fail_at.part, 2);
    EXPECT_EQ(plan.early_done_part, 2);
    EXPECT_EQ(plan.dup_ack.block, 6);
    EXPECT_EQ(plan.dup_ack.part, 1);
    EXPECT_EQ(plan.reboot.block, 8);
    EXPECT_EQ(plan.reboot.part, 0);
    EXPECT_EQ(plan.partial_line.block, 9);
    EXPECT_EQ(plan.partial_line.part, 2);
    EXPECT_TRUE(plan.fail_between && plan.keeps_old_version);
    EXPECT_EQ(plan.reboot_programming_part, 2);
    // 1.5 seconds is stored exactly as 1500 ms.
    EXPECT_EQ(plan.program_delay, std::chrono::milliseconds(1500));
}

TEST(FaultPlanTest, ReadsTheProgrammingDelayInSeconds) {
    struct Case {
        const char* option;
        long long milliseconds;
    };
    // Leading zeros are read as decimal, and 0.001 is the smallest step, one millisecond.
    const Case cases[] = {
        {"prog-delay:0.5", 500},    {"prog-delay:60", 60000},     {"prog-delay:1.25", 1250},
        {"prog-delay:0.001", 1},    {"prog-delay:3600", 3600000}, {"prog-delay:0", 0},
        {"prog-delay:007.5", 7500},
    };
    for (const Case& c : cases) {
        FaultPlan plan;
        std::string error;
        EXPECT_TRUE(AddFault(c.option, plan, error)) << c.option << ": " << error;
        EXPECT_EQ(plan.program_delay.count(), c.milliseconds) << c.option;
    }
}

TEST(FaultPlanTest, BlockFaultMatchesItsBlockInItsPart) {
    // BlockFault takes its block first and its part second, while Matches takes part first and
    // block second.
    const BlockFault any{3, 0};
    const BlockFault application{3, 2};
    EXPECT_TRUE(any.Matches(1, 3));
    EXPECT_TRUE(any.Matches(2, 3));
    EXPECT_FALSE(any.Matches(1, 2));
    EXPECT_FALSE(application.Matches(1, 3));
    EXPECT_TRUE(application.Matches(2, 3));
    // A default-constructed BlockFault fails to match even part 1, block 0, the one case where a
    // zero block could line up with its zero fields.
    EXPECT_FALSE(BlockFault{}.Matches(1, 0));
}

TEST(FaultPlanTest, RefusesBadTextsAndSaysWhy) {
    struct Case {
        const char* option;
        const char* said;
    };
    // Block numbers start at 1, so 0 and non-numbers get the same message; a part after @ must be
    // 1 or 2, and an empty one is quoted as "". prog-delay needs digits on both sides of any point
    // and refuses exponents, commas, values over 3600 and a fourth decimal.
    const Case cases[] = {
        {"stal:3", "unknown fault \"stal:3\""},
        {"stall", "stall: needs a block number"},
        {"stall:0", "stall: needs a block number"},
        {"stall:x", "stall: needs a block number"},
        {"resend:2@3", "resend: part must be 1 (kernel) or 2 (application), got \"3\""},
        {"hangup:2@", "hangup: part must be 1 (kernel) or 2 (application), got \"\""},
        {"sum-mismatch:0", "sum-mismatch: part must be 1"},
        {"silent:1", "silent: takes no argument"},
        {"fail-at", "fail-at: needs a block number"},
        {"early-done:3", "early-done: part must be 1"},
        {"reboot-programming:0", "reboot-programming: part must be 1"},
        {"ack-with-sum:2", "ack-with-sum: takes no argument"},
        {"dup-ack", "dup-ack: needs a block number"},
        {"reboot:0@1", "reboot: needs a block number"},
        {"partial-line:4@0", "partial-line: part must be 1 (kernel) or 2 (application), got \"0\""},
        {"fail-between:2", "fail-between: takes no argument"},
        {"keeps-old-version:1", "keeps-old-version: takes no argument"},
        {"prog-delay", "prog-delay: needs seconds from 0 to 3600"},
        {"prog-delay:", "got \"\""},
        {"prog-delay:-1", "got \"-1\""},
        {"prog-delay:1.", "got \"1.\""},
        {"prog-delay:.5", "got \".5\""},
        {"prog-delay:0.0005", "at most three decimals"},
        {"prog-delay:3600.001", "got \"3600.001\""},
        {"prog-delay:99999", "got \"99999\""},
        {"prog-delay:1e3", "got \"1e3\""},
        {"prog-delay:1,5", "got \"1,5\""},
    };
    for (const Case& c : cases) {
        FaultPlan plan;
        std::string error;
        EXPECT_FALSE(AddFault(c.option, plan, error)) << c.option;
        // Messages are matched as substrings, so the short expected texts check only the piece
        // that quotes the bad value.
        EXPECT_NE(error.find(c.said), std::string::npos) << c.option << ": " << error;
    }
}

}  // namespace
}  // namespace tideload::sim
