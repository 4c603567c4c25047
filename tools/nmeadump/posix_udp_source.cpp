// Lines from UDP datagrams, as AIS receivers and multiplexers send them: a
// datagram holds one or more whole lines, the last one with or without its
// line end.

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "live_sources.h"
#include "serial/unique_fd.h"

namespace tideload::nmeadump {
namespace {

// Datagrams per wake, so a flood does not starve the rest of the loop.
constexpr int kDatagramsPerWake = 64;
// The largest UDP payload over IPv4 fits, so no datagram is cut.
constexpr std::size_t kDatagramRoom = 65536;

class UdpSource : public LineSource {
  public:
    UdpSource(std::uint16_t port, LineReceiver& receiver)
        : port_(port), name_("udp port " + std::to_string(port)), splitter_(receiver) {}

    bool Start() override {
        // One socket for both families where the system has IPv6: an IPv4
        // sender arrives as a mapped address.
        bool dual = true;
        socket_ = UniqueFd(::socket(AF_INET6, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket_.valid() && errno == EAFNOSUPPORT) {
            dual = false;
            socket_ = UniqueFd(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        }
        if (!socket_.valid()) {
            return Fail("socket");
        }
        sockaddr_storage address{};
        socklen_t length = 0;
        if (dual) {
            const int off = 0;
            if (::setsockopt(socket_.get(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off) != 0) {
                return Fail("setsockopt(IPV6_V6ONLY)");
            }
            auto& any = reinterpret_cast<sockaddr_in6&>(address);
            any.sin6_family = AF_INET6;
            any.sin6_addr = in6addr_any;
            any.sin6_port = htons(port_);
            length = sizeof any;
        } else {
            auto& any = reinterpret_cast<sockaddr_in&>(address);
            any.sin_family = AF_INET;
            any.sin_addr.s_addr = htonl(INADDR_ANY);
            any.sin_port = htons(port_);
            length = sizeof any;
        }
        if (::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            return Fail("bind");
        }
        if (::getsockname(socket_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return Fail("getsockname");
        }
        const std::uint16_t bound = dual ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                         : reinterpret_cast<sockaddr_in&>(address).sin_port;
        name_ = "udp port " + std::to_string(ntohs(bound));
        room_.resize(kDatagramRoom);
        std::fprintf(stderr, "nmeadump: %s: listening (%s)\n", name_.c_str(),
                     dual ? "IPv4 and IPv6" : "IPv4");
        return true;
    }

    void Stop() override { socket_.reset(); }

    const std::string& Name() const override { return name_; }

    void Watches(std::vector<Watch>& into) const override {
        if (socket_.valid()) {
            into.push_back({socket_.get(), false});
        }
    }

    void Ready(int, bool, bool) override {
        for (int count = 0; count < kDatagramsPerWake; ++count) {
            const ssize_t got = ::recv(socket_.get(), room_.data(), room_.size(), 0);
            if (got >= 0) {
                splitter_.Feed({room_.data(), static_cast<std::size_t>(got)});
                splitter_.Finish();
                continue;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                std::fprintf(stderr, "nmeadump: %s: recv: %s\n", name_.c_str(),
                             std::strerror(errno));
            }
            return;
        }
    }

  private:
    bool Fail(const char* call) {
        std::fprintf(stderr, "nmeadump: %s: %s: %s\n", name_.c_str(), call, std::strerror(errno));
        socket_.reset();
        return false;
    }

    std::uint16_t port_;
    std::string name_;
    LineSplitter splitter_;
    UniqueFd socket_;
    // Allocated once at the start.
    std::vector<char> room_;
};

}  // namespace

std::unique_ptr<LineSource> MakeUdpSource(std::uint16_t port, LineReceiver& receiver,
                                          std::string&) {
    return std::make_unique<UdpSource>(port, receiver);
}

}  // namespace tideload::nmeadump
