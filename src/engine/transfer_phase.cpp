#include "engine/transfer_phase.h"

namespace tideload {

StatusAction ActionForStatus(TransferPhase phase, std::int32_t status, std::int32_t inHand,
                             std::int32_t total) {
    // The device may give up at any point of the transfer, between the parts too.
    if (status == kStatusUpgradeFailure) {
        return StatusAction::UpgradeFailure;
    }
    if (status == kStatusByteSumError) {
        return StatusAction::ByteSumError;
    }
    switch (phase) {
        case TransferPhase::Announced:
            // Ready (0), or a request to repeat with nothing sent yet: block 1.
            if (status == 0 || status == kStatusResend) {
                return StatusAction::SendNextBlock;
            }
            break;
        case TransferPhase::BlockInFlight:
            if (status == inHand) {
                return StatusAction::SendNextBlock;
            }
            // Asked for the sum with the end block in flight: the device took
            // the end block, and its acknowledgement was lost on the line.
            if (status == kStatusSendByteSum && inHand == total) {
                return StatusAction::SendByteSum;
            }
            if (status == inHand - 1 || status == kStatusResend) {
                return StatusAction::ResendBlock;
            }
            break;
        case TransferPhase::AllAcknowledged:
        case TransferPhase::ByteSumSent:
            // A late copy of an acknowledgement changes nothing; a block beyond
            // the image means the device counted a block the engine never sent.
            if (status > total) {
                return StatusAction::WrongCount;
            }
            // A repeated request is answered again, as the device may have lost the first.
            if (status == kStatusSendByteSum) {
                return StatusAction::SendByteSum;
            }
            if (status == kStatusProgrammed) {
                return phase == TransferPhase::ByteSumSent ? StatusAction::PartProgrammed
                                                           : StatusAction::EarlyProgrammed;
            }
            return StatusAction::Wait;
        case TransferPhase::AwaitingNextPart:
            return StatusAction::Wait;
    }
    if (status == kStatusProgrammed) {
        return StatusAction::EarlyProgrammed;
    }
    if (status == kStatusSendByteSum) {
        return StatusAction::EarlyByteSumRequest;
    }
    return status >= 0 ? StatusAction::WrongCount : StatusAction::Wait;
}

}  // namespace tideload
