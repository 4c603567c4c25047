// The live loop on Linux: one poll() on the sources' and the sink's
// descriptors, a signalfd for SIGINT and SIGTERM and an eventfd that the
// serial component's event thread makes readable when it hands an event
// over. Time limits come from the clients' NextDue on the monotonic clock.

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "live_loop.h"
#include "serial/unique_fd.h"
#include "vcl/synchronize.h"

namespace tideload::nmeadump {
namespace {

// The longest single wait; a client's NextDue cuts it short.
constexpr std::chrono::milliseconds kLongestWait{60000};

int TimeoutTo(LiveClock::time_point due) {
    if (due == kNever) {
        return static_cast<int>(kLongestWait.count());
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - LiveClock::now());
    return static_cast<int>(std::clamp(left, std::chrono::milliseconds(0), kLongestWait).count());
}

void Drain(int descriptor) {
    std::array<char, 256> bytes{};
    while (::read(descriptor, bytes.data(), bytes.size()) > 0) {
    }
}

// Blocks SIGINT and SIGTERM in this thread and every thread started after
// it, so that they arrive only through the signalfd; restores the mask on
// destruction.
class StopSignals {
  public:
    StopSignals() {
        sigemptyset(&stopping_);
        sigaddset(&stopping_, SIGINT);
        sigaddset(&stopping_, SIGTERM);
        failed_ = ::pthread_sigmask(SIG_BLOCK, &stopping_, &previous_) != 0;
        if (!failed_) {
            fd_ = UniqueFd(::signalfd(-1, &stopping_, SFD_NONBLOCK | SFD_CLOEXEC));
        }
    }
    ~StopSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Ok() const { return !failed_ && fd_.valid(); }
    int Descriptor() const { return fd_.get(); }
    // Whether a signal came (it is taken).
    bool Take() const {
        signalfd_siginfo info{};
        bool any = false;
        while (::read(fd_.get(), &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            any = true;
        }
        return any;
    }

  private:
    sigset_t stopping_{};
    sigset_t previous_{};
    bool failed_ = false;
    UniqueFd fd_;
};

class Loop {
  public:
    explicit Loop(const LiveParts& parts) : parts_(parts) {}

    int Run() {
        if (!signals_.Ok()) {
            std::fprintf(stderr, "nmeadump: signalfd: %s\n", std::strerror(errno));
            return 1;
        }
        wake_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!wake_.valid()) {
            std::fprintf(stderr, "nmeadump: eventfd: %s\n", std::strerror(errno));
            return 1;
        }
        const int wake = wake_.get();
        SetWakeMainThread([wake] {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t put = ::write(wake, &one, sizeof one);
        });
        // Standard output may be a pipe whose reader went away: that is a
        // failed write, told and ended with exit 1, not a silent death.
        ::signal(SIGPIPE, SIG_IGN);
        const int code = Serve();
        SetWakeMainThread({});
        return code;
    }

  private:
    int Serve() {
        if (!parts_.source.Start()) {
            parts_.source.Stop();
            parts_.sink.BeginEnd();
            Finish();
            return 1;
        }
        int code = 0;
        std::array<LoopClient*, 3> reading{&parts_.source, &parts_.dump, &parts_.sink};
        bool stop = false;
        while (!stop) {
            stop = Wait(reading);
            if (parts_.source.Failed()) {
                code = 1;
                stop = true;
            }
            if (!parts_.sink.Flush()) {
                code = 1;
                stop = true;
            }
        }
        parts_.source.Stop();
        parts_.dump.Finish();
        if (!parts_.sink.Flush()) {
            code = 1;
        }
        parts_.sink.BeginEnd();
        return Finish() ? code : 1;
    }

    // Serves the sink alone until it has delivered or given up; a second
    // signal cuts that short.
    bool Finish() {
        std::array<LoopClient*, 1> ending{&parts_.sink};
        while (!parts_.sink.Ended()) {
            if (Wait(ending)) {
                break;
            }
        }
        return parts_.sink.Close();
    }

    // One wait and what it brought; true when a signal asks the run to end
    // or a hand-over failed.
    template <std::size_t N>
    bool Wait(const std::array<LoopClient*, N>& clients) {
        polls_.clear();
        owners_.clear();
        polls_.push_back({signals_.Descriptor(), POLLIN, 0});
        polls_.push_back({wake_.get(), POLLIN, 0});
        LiveClock::time_point due = kNever;
        for (LoopClient* client : clients) {
            watches_.clear();
            client->Watches(watches_);
            for (const Watch& watch : watches_) {
                polls_.push_back(
                    {watch.descriptor, static_cast<short>(watch.write ? POLLOUT : POLLIN), 0});
                owners_.push_back(client);
            }
            due = std::min(due, client->NextDue());
        }
        const int ready = ::poll(polls_.data(), polls_.size(), TimeoutTo(due));
        if (ready < 0 && errno != EINTR) {
            std::fprintf(stderr, "nmeadump: poll: %s\n", std::strerror(errno));
            return true;
        }
        bool stop = false;
        if (ready > 0 && polls_[0].revents != 0) {
            stop = signals_.Take();
        }
        if (ready > 0 && polls_[1].revents != 0) {
            Drain(wake_.get());
            try {
                CheckSynchronize();
            } catch (const std::exception& error) {
                std::fprintf(stderr, "nmeadump: %s\n", error.what());
                stop = true;
            }
        }
        for (std::size_t index = 2; ready > 0 && index < polls_.size(); ++index) {
            const short events = polls_[index].revents;
            if (events != 0) {
                owners_[index - 2]->Ready(polls_[index].fd,
                                          (events & (POLLIN | POLLERR | POLLHUP)) != 0,
                                          (events & POLLOUT) != 0);
            }
        }
        const LiveClock::time_point now = LiveClock::now();
        for (LoopClient* client : clients) {
            if (client->NextDue() <= now) {
                client->Due(now);
            }
        }
        return stop;
    }

    const LiveParts& parts_;
    StopSignals signals_;
    UniqueFd wake_;
    // Kept between waits, so a wait allocates nothing once they have grown.
    std::vector<pollfd> polls_;
    std::vector<LoopClient*> owners_;
    std::vector<Watch> watches_;
};

}  // namespace

int RunLive(const LiveParts& parts) {
    Loop loop(parts);
    return loop.Run();
}

}  // namespace tideload::nmeadump
