#include "serial/comm_event_thread.h"

#include <windows.h>

#include <string>

#include "vcl/exception.h"

namespace tideload {

struct TCommEventThread::Wait {
    // Set by TerminatedSet; cuts a pending WaitCommEvent short.
    HANDLE stop = nullptr;
};

TCommEventThread::TCommEventThread(const CommPort& port, std::uint32_t suspend_time,
                                   const TCommEventTypes& monitor_events)
    : port_(port),
      suspend_time_(suspend_time),
      monitored_(EventMaskOf(monitor_events)),
      wait_(std::make_unique<Wait>()) {
    wait_->stop = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (wait_->stop == nullptr) {
        throw Exception("CreateEvent: error " + std::to_string(::GetLastError()));
    }
    ::SetCommMask(port_.Handle(), monitored_);
}

TCommEventThread::~TCommEventThread() {
    // The base destructor can no longer reach TerminatedSet.
    Terminate();
    WaitFor();
    ::CloseHandle(wait_->stop);
}

void TCommEventThread::TerminatedSet() {
    ::SetEvent(wait_->stop);
}

void TCommEventThread::DoCommEvent() {
    // A copy, so that a handler that closes the port does not destroy the
    // function it is running in.
    const TCommEvent handler = OnCommEvent;
    if (handler) {
        handler(this, event_mask_);
    }
}

void TCommEventThread::Execute() {
    const HANDLE port = port_.Handle();
    OVERLAPPED record{};
    record.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Without an event of its own the thread cannot wait for the port: it
    // reports the line as lost rather than spin.
    bool line_alive = record.hEvent != nullptr;
    if (!line_alive) {
        Deliver(EV_ERR);
    }
    while (!Terminated()) {
        if (!line_alive) {
            // A dead handle fails every wait at once: wait only to be ended.
            ::WaitForSingleObject(wait_->stop, INFINITE);
            continue;
        }
        DWORD mask = 0;
        ::ResetEvent(record.hEvent);
        bool detected = ::WaitCommEvent(port, &mask, &record) != 0;
        DWORD failure = detected ? 0 : ::GetLastError();
        if (failure == ERROR_IO_PENDING) {
            const HANDLE waits[2] = {wait_->stop, record.hEvent};
            if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
                // Ended. Setting the mask again ends a pending WaitCommEvent
                // (CancelIoEx does not reach it under wine); it must be over
                // before the record goes.
                ::SetCommMask(port, monitored_);
                DWORD ignored = 0;
                ::GetOverlappedResult(port, &record, &ignored, TRUE);
                break;
            }
            DWORD ignored = 0;
            detected = ::GetOverlappedResult(port, &record, &ignored, FALSE) != 0;
            failure = detected ? 0 : ::GetLastError();
        }
        if (!detected) {
            // A pulled USB adapter: WaitCommEvent fails from now on. Its code
            // tells the loss even when the driver's error bits look clear.
            line_alive = false;
            wait_failure_ = SystemFailure("WaitCommEvent", port_.Path(), static_cast<int>(failure));
            Deliver(EV_ERR);
        } else if (mask != 0) {
            Deliver(mask);
        }
    }
    if (record.hEvent != nullptr) {
        ::CloseHandle(record.hEvent);
    }
    ::PurgeComm(port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
}

}  // namespace tideload
