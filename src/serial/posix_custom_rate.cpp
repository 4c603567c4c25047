#include "serial/posix_custom_rate.h"

// termios2 lives in the kernel's headers, which clash with <termios.h>; this
// file therefore includes only these.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>

namespace tideload {

int SetCustomRate(int fd, unsigned rate, std::string_view& failed_call) {
    struct termios2 settings {};
    if (::ioctl(fd, TCGETS2, &settings) != 0) {
        failed_call = "ioctl(TCGETS2)";
        return errno;
    }
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    if (::ioctl(fd, TCSETS2, &settings) != 0) {
        failed_call = "ioctl(TCSETS2)";
        return errno;
    }
    struct termios2 applied {};
    if (::ioctl(fd, TCGETS2, &applied) != 0) {
        failed_call = "ioctl(TCGETS2)";
        return errno;
    }
    const unsigned got = applied.c_ospeed;
    const unsigned difference = got > rate ? got - rate : rate - got;
    if (difference * 100U > rate * 3U) {
        // The driver took the call but not the rate.
        failed_call = "ioctl(TCSETS2)";
        return EINVAL;
    }
    return 0;
}

}  // namespace tideload
