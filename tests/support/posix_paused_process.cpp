#include "support/posix_paused_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace tideload::test {

PausedProcess::PausedProcess() : pid_(::fork()) {
    if (pid_ == 0) {
        ::pause();
        ::_exit(0);
    }
}

PausedProcess::~PausedProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        pid_t done = -1;
        do {
            done = ::waitpid(pid_, nullptr, 0);
        } while (done < 0 && errno == EINTR);
    }
}

}  // namespace tideload::test
