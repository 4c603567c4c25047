#include "serial/posix_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "serial/posix_custom_rate.h"

namespace tideload {
namespace {

using Clock = std::chrono::steady_clock;

struct RateCode {
    unsigned rate;
    speed_t code;
};

constexpr std::array kStandardRates{
    RateCode{110, B110},       RateCode{300, B300},       RateCode{600, B600},
    RateCode{1200, B1200},     RateCode{2400, B2400},     RateCode{4800, B4800},
    RateCode{9600, B9600},     RateCode{19200, B19200},   RateCode{38400, B38400},
    RateCode{57600, B57600},   RateCode{115200, B115200}, RateCode{230400, B230400},
    RateCode{460800, B460800}, RateCode{921600, B921600},
};

const RateCode* StandardRate(unsigned rate) {
    for (const RateCode& entry : kStandardRates) {
        if (entry.rate == rate) {
            return &entry;
        }
    }
    return nullptr;
}

constexpr tcflag_t kFrameBits = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;

// Raw bytes, the receiver on, no modem control, and none of the flow control
// or parity check that a program before us may have left: the component
// applies no flow control of its own, and with a three-wire cable CRTSCTS
// would hold every byte while write() reports success.
void MakeRaw(termios& settings) {
    ::cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~CRTSCTS;
    settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

int Milliseconds(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

enum class Readiness { Ready, TimedOut, LineGone, PollFailed };

// Waits for `events` on fd until the deadline. After PollFailed errno tells
// why.
Readiness WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int result = ::poll(&entry, 1, Milliseconds(deadline));
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result < 0) {
            return Readiness::PollFailed;
        }
        if (result == 0) {
            return Readiness::TimedOut;
        }
        return (entry.revents & events) != 0 ? Readiness::Ready : Readiness::LineGone;
    }
}

}  // namespace

struct PosixPort::Saved {
    termios settings;
};

std::string DevicePath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::string(name);
    }
    return "/dev/" + std::string(name);
}

bool FrameControlFlags(const LineSettings& settings, std::uint32_t& flags) {
    tcflag_t frame = 0;
    switch (settings.data_bits) {
        case 5:
            frame |= CS5;
            break;
        case 6:
            frame |= CS6;
            break;
        case 7:
            frame |= CS7;
            break;
        case 8:
            frame |= CS8;
            break;
        default:
            return false;
    }
    switch (settings.parity) {
        case LineParity::None:
            break;
        case LineParity::Odd:
            frame |= PARENB | PARODD;
            break;
        case LineParity::Even:
            frame |= PARENB;
            break;
        case LineParity::Mark:
            frame |= PARENB | CMSPAR | PARODD;
            break;
        case LineParity::Space:
            frame |= PARENB | CMSPAR;
            break;
    }
    if (settings.stop_bits == 2) {
        frame |= CSTOPB;
    } else if (settings.stop_bits != 1) {
        return false;
    }
    flags = static_cast<std::uint32_t>(frame);
    return true;
}

PosixPort::PosixPort(std::string lock_folder) : lock_(std::move(lock_folder)) {}

PosixPort::~PosixPort() {
    Close();
}

int PosixPort::Open(const std::string& path) {
    Close();
    path_ = path;
    // The lock file first: a terminal program that holds the port knows of
    // no other guard, and opening would already raise its modem lines.
    if (const int locked = lock_.Acquire(path); locked != 0) {
        last_error_ = SystemFailure("lock file", lock_.RefusingFile(), locked);
        return locked;
    }
    const int error = OpenLocked();
    if (error != 0) {
        lock_.Release();
        return error;
    }
    last_error_ = PortError{};
    return 0;
}

int PosixPort::OpenLocked() {
    UniqueFd fd(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        return Fail("open", errno);
    }
    auto saved = std::make_unique<Saved>();
    if (::tcgetattr(fd.get(), &saved->settings) != 0) {
        return Fail("tcgetattr", errno);
    }
    // flock keeps out other programs, root included, and our own second
    // component (it opened its own file description). TIOCEXCL adds the
    // kernel's refusal of further opens for programs that do not flock.
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Fail("flock", EBUSY);
        }
        if (errno != EINTR) {
            return Fail("flock", errno);
        }
    }
    if (::ioctl(fd.get(), TIOCEXCL) != 0) {
        return Fail("ioctl(TIOCEXCL)", errno);
    }
    // Raw at once: a terminal nobody configured echoes and turns LF into
    // CR LF before the line settings are applied.
    termios raw = saved->settings;
    MakeRaw(raw);
    if (::tcsetattr(fd.get(), TCSANOW, &raw) != 0) {
        const int error = errno;
        ::ioctl(fd.get(), TIOCNXCL);
        return Fail("tcsetattr", error);
    }
    fd_ = std::move(fd);
    saved_ = std::move(saved);
    bytes_read_.store(0);
    return 0;
}

void PosixPort::Close() {
    if (!fd_.valid()) {
        return;
    }
    // The exclusive flag belongs to the terminal, not to our descriptor: a
    // pseudo-terminal whose master stays open would keep refusing opens.
    ::ioctl(fd_.get(), TIOCNXCL);
    if (saved_) {
        ::tcsetattr(fd_.get(), TCSANOW, &saved_->settings);
    }
    fd_.reset();
    saved_.reset();
    path_.clear();
    lock_.Release();
}

int PosixPort::Fail(std::string_view call, int code) {
    last_error_ = SystemFailure(call, path_, code);
    return code;
}

int PosixPort::FailTransfer(std::string_view call, int code) {
    transfer_error_ = code;
    return Fail(call, code);
}

int PosixPort::Apply(const LineSettings& settings) {
    if (!fd_.valid()) {
        return Fail("tcgetattr", EBADF);
    }
    termios wanted{};
    if (::tcgetattr(fd_.get(), &wanted) != 0) {
        return Fail("tcgetattr", errno);
    }
    MakeRaw(wanted);
    std::uint32_t frame = 0;
    // Settings that termios cannot express, or that the driver did not keep,
    // are told as tcsetattr's refusal: that is the call that would carry them.
    if (!FrameControlFlags(settings, frame)) {
        return Fail("tcsetattr", EINVAL);
    }
    wanted.c_cflag &= ~kFrameBits;
    wanted.c_cflag |= static_cast<tcflag_t>(frame);
    if (settings.parity_check) {
        wanted.c_iflag |= INPCK;
    }
    wanted.c_cc[VSTART] = static_cast<cc_t>(settings.xon_char);
    wanted.c_cc[VSTOP] = static_cast<cc_t>(settings.xoff_char);

    const RateCode* standard = StandardRate(settings.rate);
    // A rate without a B-constant is set through termios2 afterwards; B38400
    // only stands in until then.
    const speed_t code = standard != nullptr ? standard->code : B38400;
    if (::cfsetispeed(&wanted, code) != 0) {
        return Fail("cfsetispeed", errno);
    }
    if (::cfsetospeed(&wanted, code) != 0) {
        return Fail("cfsetospeed", errno);
    }
    if (::tcsetattr(fd_.get(), TCSANOW, &wanted) != 0) {
        return Fail("tcsetattr", errno);
    }
    // tcsetattr succeeds when any part was taken; check what the driver kept.
    termios applied{};
    if (::tcgetattr(fd_.get(), &applied) != 0) {
        return Fail("tcgetattr", errno);
    }
    if ((applied.c_cflag & kFrameBits) != (wanted.c_cflag & kFrameBits)) {
        return Fail("tcsetattr", EINVAL);
    }
    if (standard == nullptr) {
        std::string_view failed_call;
        const int error = SetCustomRate(fd_.get(), settings.rate, failed_call);
        return error != 0 ? Fail(failed_call, error) : 0;
    }
    if (::cfgetospeed(&applied) != code) {
        return Fail("tcsetattr", EINVAL);
    }
    return 0;
}

int PosixPort::Read(std::uint8_t* buffer, int count, std::chrono::milliseconds limit) {
    transfer_error_ = 0;
    if (!fd_.valid() || count <= 0) {
        return 0;
    }
    const auto deadline = Clock::now() + limit;
    int total = 0;
    while (total < count) {
        const ssize_t got = ::read(fd_.get(), buffer + total, static_cast<size_t>(count - total));
        if (got > 0) {
            total += static_cast<int>(got);
            bytes_read_.fetch_add(static_cast<std::uint64_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // 0 is the end of the line (far end gone); other errors end the read.
        if (got == 0) {
            break;
        }
        if (errno != EAGAIN) {
            FailTransfer("read", errno);
            break;
        }
        // The limit is how long the caller waits for bytes that may never
        // come, not a failure.
        const Readiness ready = WaitReady(fd_.get(), POLLIN, deadline);
        if (ready == Readiness::PollFailed) {
            FailTransfer("poll", errno);
        }
        if (ready != Readiness::Ready) {
            break;
        }
    }
    return total;
}

int PosixPort::Write(const std::uint8_t* buffer, int count, std::chrono::milliseconds limit) {
    transfer_error_ = 0;
    if (!fd_.valid() || count <= 0) {
        return 0;
    }
    const auto deadline = Clock::now() + limit;
    int total = 0;
    while (total < count) {
        const ssize_t put = ::write(fd_.get(), buffer + total, static_cast<size_t>(count - total));
        if (put > 0) {
            total += static_cast<int>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put == 0) {
            break;
        }
        if (errno != EAGAIN) {
            FailTransfer("write", errno);
            break;
        }
        const Readiness ready = WaitReady(fd_.get(), POLLOUT, deadline);
        if (ready == Readiness::PollFailed) {
            FailTransfer("poll", errno);
        } else if (ready == Readiness::TimedOut) {
            FailTransfer("write", ETIMEDOUT);
        }
        if (ready != Readiness::Ready) {
            break;
        }
    }
    return total;
}

std::uint32_t InputQueued(int fd) {
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0 || queued < 0) {
        return 0;
    }
    return static_cast<std::uint32_t>(queued);
}

PortStatus PosixPort::Status() const {
    PortStatus status;
    if (!fd_.valid()) {
        return status;
    }
    status.in_queue = InputQueued(fd_.get());
    int queued = 0;
    // Pseudo-terminals may not report their output queue; 0 then.
    if (::ioctl(fd_.get(), TIOCOUTQ, &queued) == 0 && queued > 0) {
        status.out_queue = static_cast<std::uint32_t>(queued);
    }
    pollfd entry{fd_.get(), 0, 0};
    if (::poll(&entry, 1, 0) > 0) {
        status.hung_up = (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    }
    return status;
}

std::uint64_t PosixPort::ReceivedTotal() const {
    // The count read first: a read in between then makes the sum too small
    // for a moment, which delays an event, rather than too large.
    const std::uint64_t read = bytes_read_.load();
    return read + InputQueued(fd_.get());
}

void PurgePort(int fd) {
    ::tcflush(fd, TCIOFLUSH);
}

}  // namespace tideload
