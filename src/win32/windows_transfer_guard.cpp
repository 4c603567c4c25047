#include "win32/windows_transfer_guard.h"

namespace tideload {

// The system's answers are not checked: a system (or wine) that keeps no
// block reason still gets FALSE for WM_QUERYENDSESSION, and the upgrade
// runs on either way.
void WindowsTransferGuard::Begin() {
    if (held_) {
        return;
    }
    held_ = true;
    ::SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    ::ShutdownBlockReasonCreate(window_, Reason);
}

void WindowsTransferGuard::End() {
    if (!held_) {
        return;
    }
    held_ = false;
    ::ShutdownBlockReasonDestroy(window_);
    ::SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace tideload
