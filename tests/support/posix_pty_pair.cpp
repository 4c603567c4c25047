#include "support/posix_pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/posix_raw_mode.h"

namespace tideload::test {
namespace {

// How long the master waits for room or for the next byte.
constexpr int kPatienceMs = 1000;

std::string Failed(const std::string& operation) {
    return operation + ": " + std::strerror(errno);
}

bool AddFlag(int fd, int get, int set, int flag) {
    const int flags = ::fcntl(fd, get);
    return flags >= 0 && ::fcntl(fd, set, flags | flag) == 0;
}

}  // namespace

PtyPair::PtyPair(SlaveMode mode) {
    int master = -1;
    int slave = -1;
    char name[128] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        problem_ = Failed("openpty");
        return;
    }
    master_.reset(master);
    slave_.reset(slave);
    path_ = name;
    // Programs the test starts hold neither side: a master they kept open
    // would keep the line up after the test closed it.
    if (!AddFlag(master, F_GETFD, F_SETFD, FD_CLOEXEC) ||
        !AddFlag(slave, F_GETFD, F_SETFD, FD_CLOEXEC) ||
        !AddFlag(master, F_GETFL, F_SETFL, O_NONBLOCK)) {
        problem_ = Failed("fcntl " + path_);
        return;
    }
    if (mode == SlaveMode::Raw && !MakeRaw(slave)) {
        problem_ = Failed("raw mode " + path_);
    }
}

testing::AssertionResult PtyPair::Ok() const {
    if (!problem_.empty()) {
        return testing::AssertionFailure() << problem_;
    }
    return testing::AssertionSuccess();
}

bool PtyPair::Write(const std::vector<std::uint8_t>& bytes) const {
    return Write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool PtyPair::Write(std::string_view bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<std::size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            pollfd entry{master_.get(), POLLOUT, 0};
            if (::poll(&entry, 1, kPatienceMs) <= 0) {
                return false;
            }
        } else if (put == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> PtyPair::Read(std::size_t count) const {
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < count) {
        pollfd entry{master_.get(), POLLIN, 0};
        if (::poll(&entry, 1, kPatienceMs) <= 0) {
            break;
        }
        std::uint8_t chunk[512];
        const ssize_t got = ::read(master_.get(), chunk, sizeof chunk);
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

std::string PtyPair::Received(std::chrono::milliseconds wait) const {
    std::string bytes;
    pollfd ready{master_.get(), POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
        return bytes;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(master_.get(), buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

std::size_t PtyPair::FillTowardsMaster() const {
    const int flags = ::fcntl(slave_.get(), F_GETFL);
    ::fcntl(slave_.get(), F_SETFL, flags | O_NONBLOCK);
    const char filler[4096] = {};
    std::size_t queued = 0;
    for (const std::size_t chunk : {sizeof filler, std::size_t{1}}) {
        for (;;) {
            const ssize_t written = ::write(slave_.get(), filler, chunk);
            if (written <= 0) {
                break;
            }
            queued += static_cast<std::size_t>(written);
        }
    }
    ::fcntl(slave_.get(), F_SETFL, flags);
    char buffer[512];
    const ssize_t got = ::read(master_.get(), buffer, sizeof buffer);
    return got > 0 ? queued - static_cast<std::size_t>(got) : queued;
}

}  // namespace tideload::test
