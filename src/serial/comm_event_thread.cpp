#include "serial/comm_event_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "serial/posix_port.h"

namespace tideload {
namespace {

constexpr std::array<std::uint32_t, kCommEventTypeCount> kEventBits{
    EV_BREAK, EV_CTS, EV_DSR, EV_ERR, EV_RING, EV_RLSD, EV_RXCHAR, EV_RXFLAG, EV_TXEMPTY,
};

// While bytes of an earlier event stay unread, the port stays readable and a
// wait on it would return at once; the thread then looks for growth of the
// input queue at this pace instead.
constexpr int kUnreadRecheckMs = 20;

constexpr short kLineLost = POLLERR | POLLHUP | POLLNVAL;

}  // namespace

std::uint32_t EventMaskOf(const TCommEventTypes& events)
{
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < kCommEventTypeCount; ++i) {
        if (events.test(i)) {
            mask |= kEventBits[i];
        }
    }
    return mask;
}

TCommEventThread::TCommEventThread(int port, std::uint32_t suspend_time, const TCommEventTypes& monitor_events)
    : port_(port),
      suspend_time_(suspend_time),
      monitored_(EventMaskOf(monitor_events)),
      wake_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (!wake_.valid()) {
        throw Exception(std::string("eventfd: ") + std::strerror(errno));
    }
}

TCommEventThread::~TCommEventThread()
{
    // The base destructor can no longer reach TerminatedSet.
    Terminate();
    WaitFor();
}

void TCommEventThread::TerminatedSet()
{
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the thread is awake anyway.
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

void TCommEventThread::DrainWake() const
{
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = ::read(wake_.get(), &count, sizeof count);
}

void TCommEventThread::DoCommEvent()
{
    // A copy, so that a handler that closes the port does not destroy the
    // function it is running in.
    const TCommEvent handler = OnCommEvent;
    if (handler) {
        handler(this, event_mask_);
    }
}

void TCommEventThread::Execute()
{
    bool line_alive = true;
    std::uint32_t unread = 0;
    const short port_events = (monitored_ & EV_RXCHAR) != 0 ? POLLIN : 0;
    while (!Terminated()) {
        std::array<pollfd, 2> waits{
            pollfd{wake_.get(), POLLIN, 0},
            pollfd{port_, static_cast<short>(unread == 0 ? port_events : 0), 0},
        };
        // Once the line is lost the port is not watched any more: a dead
        // pseudo-terminal reports hang-up on every poll.
        const nfds_t count = line_alive ? 2 : 1;
        const int timeout = line_alive && unread > 0 ? kUnreadRecheckMs : -1;
        const int ready = ::poll(waits.data(), count, timeout);
        if (ready < 0) {
            if (errno != EINTR) {
                // Out of kernel memory: try again after a pause, not at once.
                ::poll(nullptr, 0, kUnreadRecheckMs);
            }
            continue;
        }
        if (waits[0].revents != 0) {
            DrainWake();
            continue;
        }
        std::uint32_t detected = 0;
        const short port_state = waits[1].revents;
        if (line_alive && (port_state & kLineLost) != 0) {
            line_alive = false;
            detected = EV_ERR;
            // Bytes that arrived before the loss are still there to read.
            if (InputQueued(port_) > 0) {
                detected |= EV_RXCHAR;
            }
        } else if ((port_state & POLLIN) != 0) {
            detected = EV_RXCHAR;
        } else if (ready == 0 && unread > 0) {
            const std::uint32_t now = InputQueued(port_);
            if (now > unread) {
                detected = EV_RXCHAR;
            } else {
                unread = now;
            }
        }
        detected &= monitored_;
        if (detected != 0) {
            event_mask_ = detected;
            Synchronize([this] { DoCommEvent(); });
        }
        unread = line_alive ? InputQueued(port_) : 0;
    }
    PurgePort(port_);
}

}  // namespace tideload
