#include "serial/unique_fd.h"

#include <unistd.h>

namespace tideload {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        // A close interrupted by a signal has still released the descriptor
        // on Linux; retrying could close a descriptor another thread reused.
        ::close(fd_);
    }
    fd_ = fd;
}

}  // namespace tideload
