#pragma once

#include <sys/types.h>

namespace tideload::test {

// A process that does nothing until the test ends it: a live holder for a
// lock file. The destructor kills and reaps it.
class PausedProcess {
  public:
    PausedProcess();
    ~PausedProcess();
    PausedProcess(const PausedProcess&) = delete;
    PausedProcess& operator=(const PausedProcess&) = delete;

    // Its process id; not positive when fork failed.
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

}  // namespace tideload::test
