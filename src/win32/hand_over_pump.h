#pragma once

#include <windows.h>

#include "vcl/application.h"

namespace tideload {

// Lets port threads hand their events to the window thread: a worker's
// Synchronize posts a message to a message-only window, and the thread's
// loop (or a message box's modal loop) runs CheckSynchronize when it is
// dispatched. Create it before the form and end it only after every port
// thread has stopped. An exception of a handed-over call is shown by the
// application.
class Win32HandOverPump {
  public:
    explicit Win32HandOverPump(TApplication& application);
    ~Win32HandOverPump();
    Win32HandOverPump(const Win32HandOverPump&) = delete;
    Win32HandOverPump& operator=(const Win32HandOverPump&) = delete;

    HWND Handle() const { return window_; }

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    TApplication& application_;
    HWND window_ = nullptr;
};

}  // namespace tideload
