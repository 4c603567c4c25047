#include "serial/posix_uucp_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "serial/unique_fd.h"

namespace tideload {
namespace {

constexpr int AcquireAttempts = 3;

bool IsFolder(const char* path) {
    struct stat info {};
    return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The process id in a lock file; 0 when the file holds none (empty, garbled
// or gone), which makes the lock stale.
pid_t ReadOwner(const std::string& lock_path) {
    UniqueFd fd(::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.valid()) {
        return 0;
    }
    char text[32] = {};
    const ssize_t got = ::read(fd.get(), text, sizeof text - 1);
    if (got <= 0) {
        return 0;
    }
    char* end = nullptr;
    const long owner = std::strtol(text, &end, 10);
    if (end == text || owner <= 0 || owner > 0x7FFFFFFF) {
        return 0;
    }
    return static_cast<pid_t>(owner);
}

// A process that we may not signal still runs.
bool Alive(pid_t owner) {
    return ::kill(owner, 0) == 0 || errno == EPERM;
}

// Writes our lock beside its final name and links it into place, so that no
// reader ever sees a half-written file. Returns 0, EEXIST, or another errno.
int CreateLock(const std::string& folder, const std::string& lock_path) {
    const std::string temporary = folder + "/LTMP." + std::to_string(::getpid());
    {
        UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (!fd.valid()) {
            return errno;
        }
        char text[16];
        const int length = std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(::getpid()));
        if (::write(fd.get(), text, static_cast<size_t>(length)) != length) {
            const int error = errno != 0 ? errno : EIO;
            ::unlink(temporary.c_str());
            return error;
        }
    }
    const int linked = ::link(temporary.c_str(), lock_path.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    return linked;
}

}  // namespace

std::string SystemLockFolder() {
    return IsFolder("/run/lock") ? "/run/lock" : "/var/lock";
}

std::string UucpLockName(std::string_view path) {
    const std::string wanted(path);
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(wanted.c_str(), nullptr),
                                                         &std::free);
    if (!resolved) {
        return {};
    }
    const std::string_view device(resolved.get());
    const std::size_t slash = device.rfind('/');
    const std::string_view file =
        slash == std::string_view::npos ? device : device.substr(slash + 1);
    if (file.empty()) {
        return {};
    }
    return "LCK.." + std::string(file);
}

int UucpLock::Acquire(std::string_view path) {
    Release();
    holder_ = 0;
    refusing_.clear();
    const std::string name = UucpLockName(path);
    if (name.empty()) {
        return 0;
    }
    const std::string lock_path = folder_ + "/" + name;
    for (int attempt = 0; attempt < AcquireAttempts; ++attempt) {
        const int created = CreateLock(folder_, lock_path);
        if (created == 0) {
            held_ = lock_path;
            return 0;
        }
        const pid_t owner = ReadOwner(lock_path);
        if (created != EEXIST) {
            // The folder is not ours to write; a live holder still counts.
            if (owner != 0 && Alive(owner)) {
                return Refuse(owner, lock_path);
            }
            return 0;
        }
        if (owner != 0 && Alive(owner)) {
            return Refuse(owner, lock_path);
        }
        // Stale: its process has ended.
        ::unlink(lock_path.c_str());
    }
    return 0;
}

int UucpLock::Refuse(pid_t owner, const std::string& lock_path) {
    holder_ = owner;
    refusing_ = lock_path;
    return EBUSY;
}

void UucpLock::Release() {
    if (held_.empty()) {
        return;
    }
    if (ReadOwner(held_) == ::getpid()) {
        ::unlink(held_.c_str());
    }
    held_.clear();
}

}  // namespace tideload
