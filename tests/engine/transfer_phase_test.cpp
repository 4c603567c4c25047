#include "engine/transfer_phase.h"

#include <gtest/gtest.h>

namespace tideload {
namespace {

// The statuses each phase takes, for an image of 7 blocks; block 3 is in
// hand where a block is.
TEST(ActionForStatusTest, EachPhaseTakesOnlyItsStatuses) {
    using enum StatusAction;
    struct Case {
        const char* legend;
        TransferPhase phase;
        std::int32_t status;
        std::int32_t inHand;
        StatusAction expected;
    };
    const Case cases[] = {
        {"announced: ready asks for block 1", TransferPhase::Announced, 0, 0, SendNextBlock},
        {"announced: repeat with nothing sent asks for block 1", TransferPhase::Announced, -1, 0,
         SendNextBlock},
        {"announced: a block number is a wrong count", TransferPhase::Announced, 2, 0, WrongCount},
        {"announced: -8888 is no success", TransferPhase::Announced, -8888, 0, EarlyProgrammed},
        {"announced: -8889 asks for the sum too early", TransferPhase::Announced, -8889, 0,
         EarlyByteSumRequest},
        {"announced: an unknown code waits", TransferPhase::Announced, -1000, 0, Wait},
        {"in flight: acknowledged", TransferPhase::BlockInFlight, 3, 3, SendNextBlock},
        {"in flight: the block before asks again", TransferPhase::BlockInFlight, 2, 3, ResendBlock},
        {"in flight: -1 asks again", TransferPhase::BlockInFlight, -1, 3, ResendBlock},
        {"in flight: 0 is a wrong count", TransferPhase::BlockInFlight, 0, 3, WrongCount},
        {"in flight: a later block is a wrong count", TransferPhase::BlockInFlight, 5, 3,
         WrongCount},
        {"in flight: -4444 fails", TransferPhase::BlockInFlight, -4444, 3, UpgradeFailure},
        {"in flight: -4445 fails", TransferPhase::BlockInFlight, -4445, 3, ByteSumError},
        {"in flight: -8888 is no success", TransferPhase::BlockInFlight, -8888, 3, EarlyProgrammed},
        {"in flight: -8889 asks for the sum too early", TransferPhase::BlockInFlight, -8889, 3,
         EarlyByteSumRequest},
        {"in flight: -8889 with the end block in hand: its acknowledgement was lost",
         TransferPhase::BlockInFlight, -8889, 7, SendByteSum},
        {"in flight: the engine's own -10 waits", TransferPhase::BlockInFlight, -10, 3, Wait},
        {"all acknowledged: -8889 asks for the sum", TransferPhase::AllAcknowledged, -8889, 7,
         SendByteSum},
        {"all acknowledged: -8888 is no success", TransferPhase::AllAcknowledged, -8888, 7,
         EarlyProgrammed},
        {"all acknowledged: the last acknowledgement again waits", TransferPhase::AllAcknowledged,
         6, 7, Wait},
        {"all acknowledged: -4444 fails", TransferPhase::AllAcknowledged, -4444, 7, UpgradeFailure},
        {"byte sum sent: -8888 programmed", TransferPhase::ByteSumSent, -8888, 7, PartProgrammed},
        {"byte sum sent: -4445 the sum was wrong", TransferPhase::ByteSumSent, -4445, 7,
         ByteSumError},
        {"byte sum sent: -8889 again is answered again", TransferPhase::ByteSumSent, -8889, 7,
         SendByteSum},
        {"byte sum sent: a block number waits", TransferPhase::ByteSumSent, 6, 7, Wait},
        {"all acknowledged: a block beyond the image is a wrong count",
         TransferPhase::AllAcknowledged, 8, 8, WrongCount},
        {"byte sum sent: a block beyond the image is a wrong count", TransferPhase::ByteSumSent, 8,
         8, WrongCount},
        {"between the parts: -4444 fails", TransferPhase::AwaitingNextPart, -4444, 8,
         UpgradeFailure},
        {"between the parts: -4445 fails", TransferPhase::AwaitingNextPart, -4445, 8, ByteSumError},
        {"between the parts: a late acknowledgement waits", TransferPhase::AwaitingNextPart, 7, 8,
         Wait},
        {"between the parts: -8888 again waits", TransferPhase::AwaitingNextPart, -8888, 8, Wait},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActionForStatus(c.phase, c.status, c.inHand, 7), c.expected) << c.legend;
    }
}

}  // namespace
}  // namespace tideload
