#pragma once

#include <windows.h>

#include "vcl/transfer_guard.h"

namespace tideload {

// The transfer guard of the Win32 window: while it is held the system does
// not sleep for want of input (the window thread's execution state), and a
// shutdown or log-off shows why this window holds it up (the block reason;
// the window answers WM_QUERYENDSESSION with FALSE meanwhile). Every call
// is made on the window's thread, which the execution state belongs to.
class WindowsTransferGuard : public TransferGuard {
  public:
    explicit WindowsTransferGuard(HWND window) : window_(window) {}
    ~WindowsTransferGuard() override { End(); }
    WindowsTransferGuard(const WindowsTransferGuard&) = delete;
    WindowsTransferGuard& operator=(const WindowsTransferGuard&) = delete;

    void Begin() override;
    void End() override;

    bool Held() const { return held_; }

    // What the shutdown screen shows beside the window's name.
    static constexpr const wchar_t* Reason =
        L"A firmware upgrade is running. Shutting down now can leave the transponder without "
        L"working firmware.";

  private:
    HWND window_;
    bool held_ = false;
};

}  // namespace tideload
