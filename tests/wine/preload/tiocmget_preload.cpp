// A test aid for running our Windows programs under wine against
// pseudo-terminals, loaded into wine with LD_PRELOAD. Wine's WaitCommEvent
// reads the modem lines with ioctl(TIOCMGET), which a pseudo-terminal
// refuses (ENOTTY), and then ends every wait at once with "operation
// aborted". This library answers TIOCMGET on a pseudo-terminal with fixed
// line bits (the lines of a cable whose far end is ready) while the far end
// is there, and fails it with EIO once the far end has hung up, which wine
// reports as a failed wait, as Windows does for a pulled USB adapter. Every
// other call passes through. It is never shipped.

#include <dlfcn.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdarg>

namespace {

// The Unix98 pseudo-terminal slaves have the majors 136 to 143.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;
constexpr int kReadyLines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;

bool IsPseudoTerminal(int fd) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) {
        return false;
    }
    const unsigned kind = major(status.st_rdev);
    return kind >= kFirstPtyMajor && kind <= kLastPtyMajor;
}

bool HungUp(int fd) {
    pollfd entry{fd, 0, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & POLLHUP) != 0;
}

using IoctlFunction = int (*)(int, unsigned long, void*);

IoctlFunction NextIoctl() {
    static const auto next = reinterpret_cast<IoctlFunction>(dlsym(RTLD_NEXT, "ioctl"));
    return next;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (request == TIOCMGET && argument != nullptr && IsPseudoTerminal(fd)) {
        if (HungUp(fd)) {
            errno = EIO;
            return -1;
        }
        *static_cast<int*>(argument) = kReadyLines;
        return 0;
    }
    return NextIoctl()(fd, request, argument);
}
