#pragma once

#include <cstdint>

namespace tideload {

// Where the transfer of one image part stands. Each phase takes only the
// statuses that the device can send in it; anything else is either the
// device's word that the upgrade failed or nothing to act on.
enum class TransferPhase {
    Announced,        // block count announced; the device's first status asks for block 1
    BlockInFlight,    // a block has left and waits for its acknowledgement
    AllAcknowledged,  // the end block is acknowledged; the device asks for the byte sum
    ByteSumSent,      // TPS has left; the device reports the programming's result
    AwaitingNextPart  // the kernel is programmed; the device is to ask for the application
};

// What one status item (DBG 104) of the device asks of the engine.
enum class StatusAction {
    Wait,                // not a word for this phase: nothing leaves
    SendNextBlock,       // the block in hand is acknowledged (or none was sent yet)
    ResendBlock,         // the block in hand again
    WrongCount,          // a block the engine never sent, or one long acknowledged
    SendByteSum,         // TPS with the image's byte sum
    PartProgrammed,      // -8888 after this part's byte sum
    ByteSumError,        // -4445
    UpgradeFailure,      // -4444
    EarlyProgrammed,     // -8888 before this part's byte sum left: never a success
    EarlyByteSumRequest  // -8889 before the end block was acknowledged
};

// The device's status values that the transfer knows.
inline constexpr std::int32_t kStatusResend = -1;
inline constexpr std::int32_t kStatusSendByteSum = -8889;
inline constexpr std::int32_t kStatusProgrammed = -8888;
inline constexpr std::int32_t kStatusByteSumError = -4445;
inline constexpr std::int32_t kStatusUpgradeFailure = -4444;

// The action for `status` in `phase`, with block `inHand` (0 before the
// first) of an image of `total` blocks.
StatusAction ActionForStatus(TransferPhase phase, std::int32_t status, std::int32_t inHand,
                             std::int32_t total);

}  // namespace tideload
