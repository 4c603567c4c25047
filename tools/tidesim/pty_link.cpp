/*
 * Creates and owns a raw pseudo-terminal pair for the simulated device. Open sets raw mode and
 * 115200 speed before the pair exists, marks both ends close-on-exec and makes only the master
 * non-blocking. A symbolic link made by MakeSymlink is tracked in symlink_path_ and removed by
 * Close, which the destructor and move assignment both call. Moves empty the source's paths, so a
 * moved-from object removes no link when it closes.
 */
#include "tidesim/pty_link.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tideload::sim {
namespace {

std::string Describe(const std::string& operation, int error_number) {
    return operation + ": " + std::strerror(error_number);
}

}  // namespace

std::optional<PtyLink> PtyLink::Open(std::string& error) {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&raw, B115200);
    cfsetospeed(&raw, B115200);
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        error = Describe("openpty", errno);
        return std::nullopt;
    }
    PtyLink link;
    link.master_ = UniqueFd(master);
    link.slave_ = UniqueFd(slave);
    link.slave_path_ = name;
    // Close-on-exec keeps both ends of the pair out of any program this process goes on to start.
    for (const int fd : {master, slave}) {
        if (::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
            error = Describe("fcntl FD_CLOEXEC", errno);
            return std::nullopt;
        }
    }
    // Only the master is non-blocking, so reads and writes on it return EAGAIN instead of stalling
    // the single-threaded loop; the slave is only held open and queried.
    const int flags = ::fcntl(master, F_GETFL);
    if (flags < 0 || ::fcntl(master, F_SETFL, flags | O_NONBLOCK) != 0) {
        error = Describe("fcntl O_NONBLOCK on the master", errno);
        return std::nullopt;
    }
    return link;
}

PtyLink::PtyLink(PtyLink&& other) noexcept
    : master_(std::move(other.master_)),
      slave_(std::move(other.slave_)),
      slave_path_(std::exchange(other.slave_path_, {})),
      symlink_path_(std::exchange(other.symlink_path_, {})) {}

PtyLink& PtyLink::operator=(PtyLink&& other) noexcept {
    if (this != &other) {
        Close();
        master_ = std::move(other.master_);
        slave_ = std::move(other.slave_);
        slave_path_ = std::exchange(other.slave_path_, {});
        symlink_path_ = std::exchange(other.symlink_path_, {});
    }
    return *this;
}

PtyLink::~PtyLink() {
    Close();
}

bool PtyLink::MakeSymlink(const std::string& path, std::string& error) {
    struct stat info {};
    // lstat, not stat, so a link whose target is gone is still seen as a link and replaced; a path
    // that does not exist goes straight to symlink.
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            error = "link " + path + ": exists and is not a symbolic link";
            return false;
        }
        if (::unlink(path.c_str()) != 0) {
            error = Describe("unlink " + path, errno);
            return false;
        }
    }
    if (::symlink(slave_path_.c_str(), path.c_str()) != 0) {
        error = Describe("symlink " + path, errno);
        return false;
    }
    symlink_path_ = path;
    return true;
}

std::size_t PtyLink::UnreadByHost() const {
    int count = 0;
    // FIONREAD on the slave counts bytes queued for the host to read; a closed slave, a failed
    // ioctl or a negative count all give 0.
    if (!slave_.Valid() || ::ioctl(slave_.Get(), FIONREAD, &count) != 0 || count < 0) {
        return 0;
    }
    return static_cast<std::size_t>(count);
}

void PtyLink::Close() {
    RemoveSymlink();
    master_.Reset();
    slave_.Reset();
}

void PtyLink::RemoveSymlink() {
    if (symlink_path_.empty()) {
        return;
    }
    // Only our own link goes: another simulator may have taken the name since.
    char target[256] = {};
    // One byte is held back because readlink adds no terminator and the comparison goes by length.
    // A failed read or a link naming another slave leaves the file alone, but symlink_path_ is
    // cleared either way, so a second Close does nothing.
    const ssize_t length = ::readlink(symlink_path_.c_str(), target, sizeof target - 1);
    if (length > 0 && slave_path_ == std::string(target, static_cast<std::size_t>(length))) {
        ::unlink(symlink_path_.c_str());
    }
    symlink_path_.clear();
}

}  // namespace tideload::sim
