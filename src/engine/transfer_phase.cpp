#include "engine/transfer_phase.h"

namespace tideload {

StatusAction ActionForStatus(TransferPhase phase, std::int32_t status, std::int32_t inHand) {
    // The device may give up at any point of the transfer.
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
            if (status == inHand - 1 || status == kStatusResend) {
                return StatusAction::ResendBlock;
            }
            break;
        case TransferPhase::AllAcknowledged:
            if (status == kStatusSendByteSum) {
                return StatusAction::SendByteSum;
            }
            return status == kStatusProgrammed ? StatusAction::EarlyProgrammed : StatusAction::Wait;
        case TransferPhase::ByteSumSent:
            // A repeated request is answered again, as the device may have lost the first.
            if (status == kStatusSendByteSum) {
                return StatusAction::SendByteSum;
            }
            return status == kStatusProgrammed ? StatusAction::PartProgrammed : StatusAction::Wait;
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
