#pragma once

namespace tideload {

// Keeps the system from sleeping or shutting down under a running upgrade:
// from the first block until the device has programmed its last part, the
// transponder has no firmware it can be sure to start. Each window supplies
// one (logind's inhibitor on Linux, the execution state and the shutdown
// block on Windows); the wizard begins and ends it as its stages change.
class TransferGuard {
  public:
    virtual ~TransferGuard() = default;

    // The transfer begins; a second Begin without End changes nothing.
    virtual void Begin() = 0;
    // The transfer is over, whichever way; End without Begin changes nothing.
    virtual void End() = 0;
};

}  // namespace tideload
