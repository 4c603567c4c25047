#include "tidesim/fault_plan.h"

#include <gtest/gtest.h>

namespace tideload::sim {
namespace {

TEST(FaultPlanTest, ReadsEveryFault) {
    FaultPlan plan;
    std::string error;
    for (const char* option : {"silent", "second-serial", "no-class", "noise", "sentence-in-block",
                               "wrong-count:4", "resend:2@2", "stall:7@1", "hangup:3",
                               "sum-mismatch", "upgrade-fail:2", "second-reading-differs",
                               "ack-with-sum", "stray-after-yes", "fail-at:5@2", "early-done:2"}) {
        EXPECT_TRUE(AddFault(option, plan, error)) << option << ": " << error;
    }
    EXPECT_TRUE(plan.silent && plan.second_serial && plan.no_class && plan.noise &&
                plan.sentence_in_block);
    EXPECT_EQ(plan.wrong_count.block, 4);
    EXPECT_EQ(plan.wrong_count.part, 0);
    EXPECT_EQ(plan.resend.block, 2);
    EXPECT_EQ(plan.resend.part, 2);
    EXPECT_EQ(plan.stall.block, 7);
    EXPECT_EQ(plan.stall.part, 1);
    EXPECT_EQ(plan.hang_up.block, 3);
    EXPECT_EQ(plan.sum_mismatch_part, 1);
    EXPECT_EQ(plan.upgrade_fail_part, 2);
    EXPECT_TRUE(plan.second_reading_differs && plan.ack_with_sum && plan.stray_after_yes);
    EXPECT_EQ(plan.fail_at.block, 5);
    EXPECT_EQ(plan.fail_at.part, 2);
    EXPECT_EQ(plan.early_done_part, 2);
}

TEST(FaultPlanTest, BlockFaultMatchesItsBlockInItsPart) {
    const BlockFault any{3, 0};
    const BlockFault application{3, 2};
    EXPECT_TRUE(any.Matches(1, 3));
    EXPECT_TRUE(any.Matches(2, 3));
    EXPECT_FALSE(any.Matches(1, 2));
    EXPECT_FALSE(application.Matches(1, 3));
    EXPECT_TRUE(application.Matches(2, 3));
    EXPECT_FALSE(BlockFault{}.Matches(1, 0));
}

TEST(FaultPlanTest, RefusesBadTextsAndSaysWhy) {
    struct Case {
        const char* option;
        const char* said;
    };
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
        {"ack-with-sum:2", "ack-with-sum: takes no argument"},
    };
    for (const Case& c : cases) {
        FaultPlan plan;
        std::string error;
        EXPECT_FALSE(AddFault(c.option, plan, error)) << c.option;
        EXPECT_NE(error.find(c.said), std::string::npos) << c.option << ": " << error;
    }
}

}  // namespace
}  // namespace tideload::sim
