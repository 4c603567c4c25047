// Lines from a TCP feed (a receiver's or a multiplexer's NMEA port). Every
// drop and every failed attempt is told on standard error, and the next
// attempt follows after a back-off.

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backoff.h"
#include "live_sources.h"
#include "serial/unique_fd.h"

namespace tideload::nmeadump {
namespace {

// A feed that takes longer than this to answer is given up for this attempt.
constexpr std::chrono::seconds kConnectLimit{10};
// A silent peer is probed after this idle time, then every interval, and
// given up after that many probes: a feed whose cable was pulled is noticed
// in about two minutes rather than never.
constexpr int kKeepIdleSeconds = 60;
constexpr int kKeepIntervalSeconds = 20;
constexpr int kKeepProbes = 3;
// Reads per wake, so a fast feed does not starve the rest of the loop.
constexpr int kReadsPerWake = 16;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = 0;
};

class TcpSource : public LineSource {
  public:
    TcpSource(const HostPort& feed, LineReceiver& receiver)
        : feed_(feed),
          name_("tcp " +
                (feed.host.find(':') != std::string::npos ? "[" + feed.host + "]" : feed.host) +
                ":" + std::to_string(feed.port)),
          splitter_(receiver) {}

    bool Start() override {
        Attempt();
        return true;
    }

    void Stop() override {
        splitter_.Finish();
        socket_.reset();
        state_ = State::Stopped;
    }

    const std::string& Name() const override { return name_; }

    void Watches(std::vector<Watch>& into) const override {
        if (state_ == State::Connecting || state_ == State::Connected) {
            into.push_back({socket_.get(), state_ == State::Connecting});
        }
    }

    void Ready(int, bool, bool) override {
        if (state_ == State::Connecting) {
            Connected();
        } else if (state_ == State::Connected) {
            ReadSome();
        }
    }

    LiveClock::time_point NextDue() const override {
        return state_ == State::Waiting || state_ == State::Connecting ? due_ : kNever;
    }

    void Due(LiveClock::time_point) override {
        if (state_ == State::Waiting) {
            Attempt();
        } else if (state_ == State::Connecting) {
            lastError_ =
                "connect: no answer within " + std::to_string(kConnectLimit.count()) + " s";
            socket_.reset();
            ++next_;
            TryNext();
        }
    }

  private:
    enum class State { Waiting, Connecting, Connected, Stopped };

    void Attempt() {
        addresses_.clear();
        next_ = 0;
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string port = std::to_string(feed_.port);
        // The name is looked up on every attempt: a feed may move.
        const int error = ::getaddrinfo(feed_.host.c_str(), port.c_str(), &hints, &found);
        if (error != 0) {
            Retry("resolve " + feed_.host + ": " +
                  (error == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(error)));
            return;
        }
        for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
            Address address;
            std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
            address.length = entry->ai_addrlen;
            address.family = entry->ai_family;
            addresses_.push_back(address);
        }
        ::freeaddrinfo(found);
        TryNext();
    }

    // Tries the addresses from next_ on; the feed counts as unreachable once
    // every one failed.
    void TryNext() {
        for (; next_ < addresses_.size(); ++next_) {
            const Address& address = addresses_[next_];
            UniqueFd socket(
                ::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
            if (!socket.valid()) {
                lastError_ = std::string("socket: ") + std::strerror(errno);
                continue;
            }
            int result = 0;
            do {
                result =
                    ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                              address.length);
            } while (result != 0 && errno == EINTR);
            if (result == 0 || errno == EINPROGRESS) {
                socket_ = std::move(socket);
                state_ = State::Connecting;
                due_ = LiveClock::now() + kConnectLimit;
                if (result == 0) {
                    Connected();
                }
                return;
            }
            lastError_ = std::string("connect: ") + std::strerror(errno);
        }
        Retry(lastError_);
    }

    void Connected() {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error != 0) {
            lastError_ = std::string("connect: ") + std::strerror(error);
            socket_.reset();
            ++next_;
            TryNext();
            return;
        }
        KeepAlive();
        state_ = State::Connected;
        backoff_.Reset();
        std::fprintf(stderr, "nmeadump: %s: connected\n", name_.c_str());
    }

    void KeepAlive() const {
        const int on = 1;
        // Without these the connection still works; a dead peer is only
        // noticed later.
        ::setsockopt(socket_.get(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds,
                     sizeof kKeepIdleSeconds);
        ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds,
                     sizeof kKeepIntervalSeconds);
        ::setsockopt(socket_.get(), IPPROTO_TCP, TCP_KEEPCNT, &kKeepProbes, sizeof kKeepProbes);
    }

    void ReadSome() {
        for (int reads = 0; reads < kReadsPerWake; ++reads) {
            const ssize_t got = ::read(socket_.get(), room_.data(), room_.size());
            if (got > 0) {
                splitter_.Feed({room_.data(), static_cast<std::size_t>(got)});
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            Dropped(got == 0 ? "connection closed" : std::string("read: ") + std::strerror(errno));
            return;
        }
    }

    void Dropped(const std::string& reason) {
        // The peer ended its last line by closing.
        splitter_.Finish();
        socket_.reset();
        Retry(reason);
    }

    void Retry(const std::string& reason) {
        const std::chrono::seconds wait = backoff_.Next();
        std::fprintf(stderr, "nmeadump: %s: %s; reconnecting in %lld s\n", name_.c_str(),
                     reason.c_str(), static_cast<long long>(wait.count()));
        state_ = State::Waiting;
        due_ = LiveClock::now() + wait;
    }

    HostPort feed_;
    std::string name_;
    LineSplitter splitter_;
    Backoff backoff_;
    State state_ = State::Waiting;
    LiveClock::time_point due_ = kNever;
    UniqueFd socket_;
    std::vector<Address> addresses_;
    std::size_t next_ = 0;
    std::string lastError_;
    std::array<char, 4096> room_{};
};

}  // namespace

std::unique_ptr<LineSource> MakeTcpSource(const HostPort& feed, LineReceiver& receiver,
                                          std::string&) {
    return std::make_unique<TcpSource>(feed, receiver);
}

}  // namespace tideload::nmeadump
