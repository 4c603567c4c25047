#include "serial/comm_event_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "serial/posix_port.h"
#include "serial/unique_fd.h"

namespace tideload {
namespace {

// While bytes of an earlier event stay unread, the port stays readable and a
// wait on it would return at once; the thread then looks for newly received
// bytes at this pace instead.
constexpr int kUnreadRecheckMs = 20;

constexpr short kLineLost = POLLERR | POLLHUP | POLLNVAL;

void DrainWake(const UniqueFd& wake) {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(wake.get(), &count, sizeof count);
}

}  // namespace

struct TCommEventThread::Wait {
    // An eventfd that TerminatedSet makes readable.
    UniqueFd wake;
    // Bytes received when the last dispatch began: its Count took them in.
    std::uint64_t dispatched_total = 0;
};

TCommEventThread::TCommEventThread(const CommPort& port, std::uint32_t suspend_time,
                                   const TCommEventTypes& monitor_events)
    : port_(port),
      suspend_time_(suspend_time),
      monitored_(EventMaskOf(monitor_events)),
      wait_(std::make_unique<Wait>()) {
    wait_->wake = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wait_->wake.valid()) {
        throw Exception(std::string("eventfd: ") + std::strerror(errno));
    }
}

TCommEventThread::~TCommEventThread() {
    // The base destructor can no longer reach TerminatedSet.
    Terminate();
    WaitFor();
}

void TCommEventThread::TerminatedSet() {
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the thread is awake anyway.
    [[maybe_unused]] const ssize_t written = ::write(wait_->wake.get(), &one, sizeof one);
}

void TCommEventThread::DoCommEvent() {
    // A copy, so that a handler that closes the port does not destroy the
    // function it is running in.
    const TCommEvent handler = OnCommEvent;
    wait_->dispatched_total = port_.ReceivedTotal();
    if (handler) {
        handler(this, event_mask_);
    }
}

void TCommEventThread::Execute() {
    const bool watch_input = (monitored_ & EV_RXCHAR) != 0;
    bool line_alive = true;
    // Bytes received up to the last EV_RXCHAR; bytes that arrive while a
    // handler runs count as new, bytes merely left unread do not.
    std::uint64_t reported = 0;
    while (!Terminated()) {
        bool unread_waiting = false;
        if (line_alive && watch_input) {
            const std::uint64_t received = port_.ReceivedTotal();
            if (received > reported) {
                wait_->dispatched_total = received;
                Deliver(EV_RXCHAR);
                reported = std::max(received, wait_->dispatched_total);
                continue;
            }
            unread_waiting = InputQueued(port_.Handle()) > 0;
        }
        std::array<pollfd, 2> waits{
            pollfd{wait_->wake.get(), POLLIN, 0},
            pollfd{port_.Handle(), static_cast<short>(watch_input && !unread_waiting ? POLLIN : 0),
                   0},
        };
        // Once the line is lost the port is not watched any more: a dead
        // pseudo-terminal reports hang-up on every poll.
        const nfds_t count = line_alive ? 2 : 1;
        const int timeout = line_alive && unread_waiting ? kUnreadRecheckMs : -1;
        const int ready = ::poll(waits.data(), count, timeout);
        if (ready < 0) {
            if (errno != EINTR) {
                // Out of kernel memory: try again after a pause, not at once.
                ::poll(nullptr, 0, kUnreadRecheckMs);
            }
            continue;
        }
        if (waits[0].revents != 0) {
            DrainWake(wait_->wake);
            continue;
        }
        if (line_alive && (waits[1].revents & kLineLost) != 0) {
            line_alive = false;
            Deliver(EV_ERR);
        }
        // Readable, or time to look at the queue again: the top of the loop
        // decides whether new bytes came.
    }
    PurgePort(port_.Handle());
}

}  // namespace tideload
